// The built DLL as the system sees it: registered and removed by the
// system's registration tool, read back from the registry, its control
// created through COM by its ProgID, and its resources; and the module's
// category registration, called directly.
#include "ZentuviaOCX.h"

#include "PagePropertyBag.h"
#include "Platform/Windows.h"
#include "ZentuviaOCXCtrl.h"
#include "framework/ComPtr.h"

#include <gdiplus.h>
#include <gtest/gtest.h>
#include <objsafe.h>
#include <ocidl.h>
#include <olectl.h>

#include <string>
#include <utility>
#include <vector>

namespace
{
// The identifiers as the type library's IDL states them.
const wchar_t* const kControlClsid = L"{5DDDD3EF-0FF2-4927-8333-3B7A664BAD74}";
const wchar_t* const kPageClsid = L"{2B49DE93-0A60-4C00-BA26-501A9D63A05F}";
const wchar_t* const kLibId = L"{C2027F26-383F-4781-9676-0950D520229A}";
const wchar_t* const kSafeForScripting = L"{7DD95801-9882-11CF-9FA9-00AA006C42C4}";
const wchar_t* const kSafeForInitializing = L"{7DD95802-9882-11CF-9FA9-00AA006C42C4}";
const wchar_t* const kControlProgId = L"ZENTUVIAOCX.ZentuviaOCXCtrl.1";
const wchar_t* const kPageProgId = L"ZENTUVIAOCX.ZentuviaOCXPropPage.1";

std::wstring DllPath()
{
    std::string unixPath = ZENTUVIAOCX_DLL;
    std::wstring path = L"Z:";
    for( char character : unixPath )
        path += character == '/' ? L'\\' : static_cast<wchar_t>( character );
    return path;
}

// The exit code of the system's registration tool, or -1 when it did not end in time.
long RunRegsvr32( const std::wstring& options )
{
    std::wstring command = L"regsvr32.exe /s " + options + L" \"" + DllPath() + L"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof( startup );
    PROCESS_INFORMATION process = {};
    if( !CreateProcessW( _null, &command[0], _null, _null, FALSE, 0, _null, _null, &startup, &process ) )
        return -1;
    long code = -1;
    if( WaitForSingleObject( process.hProcess, 60000 ) == WAIT_OBJECT_0 )
    {
        DWORD exitCode = 0;
        GetExitCodeProcess( process.hProcess, &exitCode );
        code = static_cast<long>( exitCode );
    }
    CloseHandle( process.hThread );
    CloseHandle( process.hProcess );
    return code;
}

bool KeyExists( const std::wstring& key )
{
    HKEY handle = _null;
    if( RegOpenKeyExW( HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &handle ) != ERROR_SUCCESS )
        return false;
    RegCloseKey( handle );
    return true;
}

// A text value of a key under HKEY_CLASSES_ROOT; "<absent>" when there is none.
std::wstring Value( const std::wstring& key, const wchar_t* name = _null )
{
    HKEY handle = _null;
    if( RegOpenKeyExW( HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, &handle ) != ERROR_SUCCESS )
        return L"<absent>";
    wchar_t text[1024] = {};
    DWORD size = sizeof( text ) - sizeof( wchar_t );
    DWORD type = 0;
    LONG result = RegQueryValueExW( handle, name, _null, &type, reinterpret_cast<BYTE*>( text ), &size );
    RegCloseKey( handle );
    if( result != ERROR_SUCCESS || type != REG_SZ )
        return L"<absent>";
    return text;
}

std::wstring Lower( std::wstring text )
{
    for( wchar_t& character : text )
        character = static_cast<wchar_t>( towlower( character ) );
    return text;
}

class ZentuviaOCXTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE( SUCCEEDED( CoInitializeEx( _null, COINIT_APARTMENTTHREADED ) ) ); }
    void TearDown() override { CoUninitialize(); }
};
} // namespace

TEST_F( ZentuviaOCXTest, RegistersAndUnregistersWithTheSystemTool )
{
    ASSERT_EQ( RunRegsvr32( L"" ), 0 );

    const std::wstring control = std::wstring( L"CLSID\\" ) + kControlClsid;
    EXPECT_EQ( Value( control ), L"ZentuviaOCX Control" );
    EXPECT_EQ( Lower( Value( control + L"\\InprocServer32" ) ), Lower( DllPath() ) );
    EXPECT_EQ( Value( control + L"\\InprocServer32", L"ThreadingModel" ), L"Apartment" );
    EXPECT_EQ( Value( control + L"\\ProgID" ), kControlProgId );
    EXPECT_TRUE( KeyExists( control + L"\\Control" ) );
    EXPECT_FALSE( KeyExists( control + L"\\Insertable" ) );
    EXPECT_EQ( Value( control + L"\\MiscStatus\\1" ), std::to_wstring( ZentuviaOCXCtrl::kMiscStatus ) );
    EXPECT_EQ( Value( control + L"\\TypeLib" ), kLibId );
    EXPECT_EQ( Value( control + L"\\Version" ), L"1.0" );
    EXPECT_EQ( Value( kControlProgId ), L"ZentuviaOCX Control" );
    EXPECT_EQ( Value( std::wstring( kControlProgId ) + L"\\CLSID" ), kControlClsid );

    const std::wstring page = std::wstring( L"CLSID\\" ) + kPageClsid;
    EXPECT_EQ( Value( page ), L"ZentuviaOCX Property Page" );
    EXPECT_EQ( Lower( Value( page + L"\\InprocServer32" ) ), Lower( DllPath() ) );
    EXPECT_EQ( Value( page + L"\\InprocServer32", L"ThreadingModel" ), L"<absent>" );
    EXPECT_FALSE( KeyExists( kPageProgId ) ) << "the page registers without a ProgID";

    const std::wstring library = std::wstring( L"TypeLib\\" ) + kLibId;
    EXPECT_TRUE( KeyExists( library + L"\\1.0" ) );

    struct Category
    {
        const wchar_t* id;
        const wchar_t* description;
    };
    const Category categories[] = {
        { kSafeForScripting, L"Controls safely scriptable!" },
        { kSafeForInitializing, L"Controls safely initializable from persistent data!" },
    };
    for( const Category& category : categories )
    {
        EXPECT_EQ( Value( std::wstring( L"Component Categories\\" ) + category.id, L"409" ), category.description );
        EXPECT_TRUE( KeyExists( control + L"\\Implemented Categories\\" + category.id ) ) << category.id;
    }

    ASSERT_EQ( RunRegsvr32( L"/u" ), 0 );
    EXPECT_FALSE( KeyExists( control ) );
    EXPECT_FALSE( KeyExists( page ) );
    EXPECT_FALSE( KeyExists( kControlProgId ) );
    EXPECT_FALSE( KeyExists( library + L"\\1.0" ) );
    for( const Category& category : categories )
        EXPECT_EQ( Value( std::wstring( L"Component Categories\\" ) + category.id, L"409" ), category.description )
            << "the categories stay defined";

    // Registered again, as the other programs of the build expect to find it.
    EXPECT_EQ( RunRegsvr32( L"" ), 0 );
}

// The category record holds 128 characters: a longer description is cut to
// its first 127 and still ends with its terminator.
TEST_F( ZentuviaOCXTest, CategoryDescriptionsAreCutTo127Characters )
{
    // {5B1D7E3A-6C2F-4A8E-9B0D-1E2F3A4B5C6D}, a category of this test only.
    const CATID category = { 0x5B1D7E3A, 0x6C2F, 0x4A8E, { 0x9B, 0x0D, 0x1E, 0x2F, 0x3A, 0x4B, 0x5C, 0x6D } };
    const std::wstring key = L"Component Categories\\{5B1D7E3A-6C2F-4A8E-9B0D-1E2F3A4B5C6D}";
    struct Case
    {
        size_t length;
        size_t stored;
    };
    const Case cases[] = { { 127, 127 }, { 128, 127 }, { 300, 127 }, { 5, 5 } };
    for( const Case& c : cases )
    {
        std::wstring description;
        for( size_t i = 0; i < c.length; ++i )
            description += static_cast<wchar_t>( L'a' + i % 26 );
        ASSERT_EQ( CreateComponentCategory( category, description.c_str() ), S_OK ) << c.length;
        EXPECT_EQ( Value( key, L"409" ), description.substr( 0, c.stored ) ) << c.length;
    }

    ComPtr<ICatRegister> manager;
    ASSERT_EQ( CoCreateInstance( CLSID_StdComponentCategoriesMgr, _null, CLSCTX_INPROC_SERVER, IID_ICatRegister,
                                 manager.ReceiveVoid() ),
               S_OK );
    CATID categories[1] = { category };
    EXPECT_EQ( manager->UnRegisterCategories( 1, categories ), S_OK );
}

TEST_F( ZentuviaOCXTest, RegisteredControlIsCreatedByItsProgId )
{
    ASSERT_EQ( RunRegsvr32( L"" ), 0 );
    CLSID clsid = {};
    ASSERT_EQ( CLSIDFromProgID( kControlProgId, &clsid ), S_OK );

    ComPtr<IPersistPropertyBag> persist;
    ASSERT_EQ( CoCreateInstance( clsid, _null, CLSCTX_INPROC_SERVER, IID_IPersistPropertyBag, persist.ReceiveVoid() ),
               S_OK );
    PagePropertyBag* bag = new PagePropertyBag( { { L"liburl", L"http://127.0.0.1/x.lod" }, { L"param0", L"a=b" } } );
    EXPECT_EQ( persist->Load( bag, _null ), S_OK );
    EXPECT_EQ( bag->Release(), 0u );

    ComPtr<IObjectSafety> safety;
    ASSERT_EQ( persist.As( IID_IObjectSafety, &safety ), S_OK );
    DWORD supported = 0, enabled = 0;
    EXPECT_EQ( safety->GetInterfaceSafetyOptions( IID_IDispatch, &supported, &enabled ), S_OK );
    EXPECT_EQ( supported, 3u );
    EXPECT_EQ( enabled, 3u );
    EXPECT_EQ( safety->SetInterfaceSafetyOptions( IID_IDispatch, 3, 3 ), S_OK );
    safety.Reset();

    // The class information comes from the registered type library.
    ComPtr<IProvideClassInfo> info;
    ASSERT_EQ( persist.As( IID_IProvideClassInfo, &info ), S_OK );
    ComPtr<ITypeInfo> typeInfo;
    EXPECT_EQ( info->GetClassInfo( typeInfo.Receive() ), S_OK );
    if( typeInfo )
    {
        TYPEATTR* attributes = _null;
        ASSERT_EQ( typeInfo->GetTypeAttr( &attributes ), S_OK );
        EXPECT_TRUE( IsEqualCLSID( attributes->guid, clsid ) );
        EXPECT_EQ( attributes->typekind, TKIND_COCLASS );
        typeInfo->ReleaseTypeAttr( attributes );
    }
    typeInfo.Reset();
    info.Reset();
    EXPECT_EQ( persist.Detach()->Release(), 0u );
}

TEST_F( ZentuviaOCXTest, TypeLibraryDescribesTheControl )
{
    ComPtr<ITypeLib> library;
    ASSERT_EQ( LoadTypeLibEx( DllPath().c_str(), REGKIND_NONE, library.Receive() ), S_OK );
    TLIBATTR* attributes = _null;
    ASSERT_EQ( library->GetLibAttr( &attributes ), S_OK );
    CLSID libId = {};
    CLSIDFromString( kLibId, &libId );
    EXPECT_TRUE( IsEqualGUID( attributes->guid, libId ) );
    EXPECT_EQ( attributes->wMajorVerNum, 1 );
    EXPECT_EQ( attributes->wMinorVerNum, 0 );
    EXPECT_EQ( attributes->lcid, 0x0409u );
    EXPECT_NE( attributes->wLibFlags & LIBFLAG_FCONTROL, 0 );
    library->ReleaseTLibAttr( attributes );

    struct Entry
    {
        const wchar_t* name;
        TYPEKIND kind;
        const wchar_t* help;
    };
    const Entry entries[] = {
        { L"_DZentuviaOCX", TKIND_DISPATCH, L"Dispatch interface for ZentuviaOCX Control" },
        { L"_DZentuviaOCXEvents", TKIND_DISPATCH, L"Event interface for ZentuviaOCX Control" },
        { L"ZentuviaOCX", TKIND_COCLASS, L"ZentuviaOCX Control" },
    };
    EXPECT_EQ( library->GetTypeInfoCount(), 3u );
    for( UINT i = 0; i < library->GetTypeInfoCount() && i < 3; ++i )
    {
        BSTR name = _null, help = _null;
        ASSERT_EQ( library->GetDocumentation( static_cast<INT>( i ), &name, &help, _null, _null ), S_OK );
        TYPEKIND kind = TKIND_MAX;
        library->GetTypeInfoType( i, &kind );
        EXPECT_STREQ( name, entries[i].name );
        EXPECT_STREQ( help, entries[i].help );
        EXPECT_EQ( kind, entries[i].kind );
        SysFreeString( name );
        SysFreeString( help );
    }
    BSTR name = _null, help = _null, helpFile = _null;
    ASSERT_EQ( library->GetDocumentation( -1, &name, &help, _null, &helpFile ), S_OK );
    EXPECT_STREQ( name, L"ZentuviaOCXLib" );
    EXPECT_STREQ( help, L"ZentuviaOCX ActiveX Control module" );
    EXPECT_NE( std::wstring( helpFile ? helpFile : L"" ).find( L"ZentuviaOCX.hlp" ), std::wstring::npos );
    SysFreeString( name );
    SysFreeString( help );
    SysFreeString( helpFile );
}

TEST_F( ZentuviaOCXTest, ResourcesLieUnderTheirLanguages )
{
    HMODULE module = LoadLibraryExW( DllPath().c_str(), _null, LOAD_LIBRARY_AS_DATAFILE );
    ASSERT_NE( module, _null );
    // Strings 1 and 2 share block 1, string 200 lies in block 13.
    const WORD chinese = MAKELANGID( LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED );
    EXPECT_EQ( chinese, 2052 );
    EXPECT_NE( FindResourceExW( module, RT_STRING, MAKEINTRESOURCEW( 1 ), chinese ), _null );
    EXPECT_NE( FindResourceExW( module, RT_STRING, MAKEINTRESOURCEW( 13 ), chinese ), _null );
    EXPECT_NE( FindResourceExW( module, L"TYPELIB", MAKEINTRESOURCEW( 1 ), 1033 ), _null );
    EXPECT_NE( FindResourceW( module, MAKEINTRESOURCEW( 1 ), RT_VERSION ), _null );
    EXPECT_EQ( FindResourceW( module, MAKEINTRESOURCEW( 201 ), RT_DIALOG ), _null );

    wchar_t text[64] = {};
    struct Case
    {
        UINT id;
        const wchar_t* text;
    };
    const Case strings[] = { { 1, L"ZentuviaOCX Control" }, { 2, L"ZentuviaOCX Property Page" }, { 200, L"General" } };
    for( const Case& c : strings )
    {
        EXPECT_GT( LoadStringW( module, c.id, text, 64 ), 0 ) << c.id;
        EXPECT_STREQ( text, c.text );
    }
    FreeLibrary( module );
}

// The loading image, decoded by the platform's own GIF reader.
TEST_F( ZentuviaOCXTest, LoadingImageIsA56By56AnimationOf24Frames )
{
    HMODULE module = LoadLibraryExW( DllPath().c_str(), _null, LOAD_LIBRARY_AS_DATAFILE );
    ASSERT_NE( module, _null );
    HRSRC resource = FindResourceW( module, L"IDR_LOADING", L"RARIZIZU" );
    ASSERT_NE( resource, _null );
    DWORD size = SizeofResource( module, resource );
    const void* bytes = LockResource( LoadResource( module, resource ) );
    ASSERT_NE( bytes, _null );
    ASSERT_GT( size, 6u );
    EXPECT_EQ( std::string( static_cast<const char*>( bytes ), 6 ), "GIF89a" );

    ULONG_PTR token = 0;
    Gdiplus::GdiplusStartupInput input;
    ASSERT_EQ( Gdiplus::GdiplusStartup( &token, &input, _null ), Gdiplus::Ok );
    {
        HGLOBAL block = GlobalAlloc( GMEM_MOVEABLE, size );
        memcpy( GlobalLock( block ), bytes, size );
        GlobalUnlock( block );
        ComPtr<IStream> stream;
        ASSERT_EQ( CreateStreamOnHGlobal( block, TRUE, stream.Receive() ), S_OK );
        Gdiplus::Bitmap image( stream.Get() );
        ASSERT_EQ( image.GetLastStatus(), Gdiplus::Ok );
        EXPECT_EQ( image.GetWidth(), 56u );
        EXPECT_EQ( image.GetHeight(), 56u );
        GUID dimension = Gdiplus::FrameDimensionTime;
        EXPECT_EQ( image.GetFrameCount( &dimension ), 24u );

        UINT delaySize = image.GetPropertyItemSize( PropertyTagFrameDelay );
        ASSERT_GT( delaySize, 0u );
        std::vector<unsigned char> storage( delaySize );
        Gdiplus::PropertyItem* delays = reinterpret_cast<Gdiplus::PropertyItem*>( storage.data() );
        ASSERT_EQ( image.GetPropertyItem( PropertyTagFrameDelay, delaySize, delays ), Gdiplus::Ok );
        ASSERT_EQ( delays->length, 24u * 4u );
        for( UINT i = 0; i < 24; ++i )
            EXPECT_EQ( static_cast<const UINT*>( delays->value )[i], 0u ) << "frame " << i;

        // Frame i and frame i + 12 are the same picture; the head moves.
        auto pixel = [&]( UINT frame, INT x, INT y )
        {
            image.SelectActiveFrame( &dimension, frame );
            Gdiplus::Color color;
            image.GetPixel( x, y, &color );
            return color.GetValue();
        };
        // The head of frame 0 is at the top of the ring, that of frame 3 at its right.
        EXPECT_EQ( pixel( 0, 28, 9 ), 0xFFFFFFFFu );
        EXPECT_EQ( pixel( 3, 47, 28 ), 0xFFFFFFFFu );
        EXPECT_NE( pixel( 3, 28, 9 ), 0xFFFFFFFFu );
        EXPECT_EQ( pixel( 15, 47, 28 ), 0xFFFFFFFFu );
        EXPECT_EQ( pixel( 0, 28, 28 ), pixel( 0, 0, 0 ) ) << "the centre shows the ground";
    }
    Gdiplus::GdiplusShutdown( token );
    FreeLibrary( module );
}

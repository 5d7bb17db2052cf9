/*
 * Calls the DLL's registration exports directly and reads the outcome back from HKEY_CLASSES_ROOT.
 * SetUp loads the module and looks up both exports, and TearDown registers once more, which puts
 * back what an unregistering test removed. The expected values mirror the arguments that the two
 * UpdateRegistry methods of the test control DLL pass on.
 */
#include "FrameworkFixture.h"
#include "Platform/UniqueHandle.h"

namespace
{
typedef HRESULT( STDAPICALLTYPE* RegisterFunction )();

// Each test leaves the test control registered, as the run registered it.
class RegistrationTest : public FrameworkFixture
{
protected:
    void SetUp() override
    {
        FrameworkFixture::SetUp();
        // The tests call into the DLL through plain function pointers and hold no COM object of
        // it, so this handle is what keeps the code loaded.
        mModule.Reset( LoadLibraryW( L"FrameworkTestControl.dll" ) );
        if( !mModule )
        {
            // Not on the search path: take the path that registration recorded.
            wchar_t path[MAX_PATH] = {};
            // RegGetValueW counts in bytes, not characters, so the size of the whole array goes
            // in.
            DWORD size = sizeof path;
            RegGetValueW( HKEY_CLASSES_ROOT, L"CLSID\\" TEST_CONTROL_CLSID_TEXT L"\\InprocServer32", _null,
                          RRF_RT_REG_SZ, _null, path, &size );
            mModule.Reset( LoadLibraryW( path ) );
        }
        ASSERT_TRUE( mModule.IsValid() );
        mRegister = reinterpret_cast<RegisterFunction>(
            reinterpret_cast<void*>( GetProcAddress( mModule.Get(), "DllRegisterServer" ) ) );
        mUnregister = reinterpret_cast<RegisterFunction>(
            reinterpret_cast<void*>( GetProcAddress( mModule.Get(), "DllUnregisterServer" ) ) );
        ASSERT_NE( mRegister, _null );
        ASSERT_NE( mUnregister, _null );
    }

    void TearDown() override
    {
        // TearDown also runs after SetUp has failed, and the pointer may be null then. The call
        // has to come before the module is released, since it runs code inside it.
        if( mRegister != _null )
            EXPECT_EQ( mRegister(), S_OK );
        mModule.Reset();
        FrameworkFixture::TearDown();
    }

    static bool KeyExists( const std::wstring& key )
    {
        UniqueRegistryKey handle;
        return RegOpenKeyExW( HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, handle.Receive() ) == ERROR_SUCCESS;
    }

    // The text value, or "<absent>".
    static std::wstring Value( const std::wstring& key, const wchar_t* name )
    {
        // A null name reads the key's default value. Text that does not fit into 511 characters
        // and its terminator, or a value that is not REG_SZ, also reads as absent.
        wchar_t text[512] = {};
        DWORD size = sizeof text;
        if( RegGetValueW( HKEY_CLASSES_ROOT, key.c_str(), name, RRF_RT_REG_SZ, _null, text, &size ) != ERROR_SUCCESS )
            return L"<absent>";
        return text;
    }

    UniqueModule mModule;
    RegisterFunction mRegister = _null;
    RegisterFunction mUnregister = _null;
};

const std::wstring kControlKey = L"CLSID\\" TEST_CONTROL_CLSID_TEXT;
const std::wstring kPageKey = L"CLSID\\" TEST_PAGE_CLSID_TEXT;

TEST_F( RegistrationTest, WritesTheControlPageAndTypeLibraryKeys )
{
    ASSERT_EQ( mRegister(), S_OK );
    // Asked from the loaded module, so the expected paths hold wherever the DLL lies.
    wchar_t modulePath[MAX_PATH] = {};
    GetModuleFileNameW( mModule.Get(), modulePath, MAX_PATH );
    struct Case
    {
        std::wstring key;
        const wchar_t* name;
        std::wstring expected;
    };
    // The ", 1" behind the bitmap path is the resource ID given at registration. The page has no
    // ThreadingModel because it registers with afxRegDefault, while the control passes
    // afxRegApartmentThreading.
    const Case cases[] = {
        { kControlKey, _null, L"Framework Test Control" },
        { kControlKey + L"\\InprocServer32", _null, modulePath },
        { kControlKey + L"\\InprocServer32", L"ThreadingModel", L"Apartment" },
        { kControlKey + L"\\ProgID", _null, TEST_CONTROL_PROGID },
        { kControlKey + L"\\ToolboxBitmap32", _null, std::wstring( modulePath ) + L", 1" },
        { kControlKey + L"\\MiscStatus", _null, L"0" },
        { kControlKey + L"\\MiscStatus\\1", _null, L"131473" },
        { kControlKey + L"\\TypeLib", _null, TEST_LIBRARY_ID_TEXT },
        { kControlKey + L"\\Version", _null, L"1.0" },
        { TEST_CONTROL_PROGID, _null, L"Framework Test Control" },
        { std::wstring( TEST_CONTROL_PROGID ) + L"\\CLSID", _null, TEST_CONTROL_CLSID_TEXT },
        { kPageKey, _null, L"Framework Test Property Page" },
        { kPageKey + L"\\InprocServer32", _null, modulePath },
        { kPageKey + L"\\InprocServer32", L"ThreadingModel", L"<absent>" },
    };
    for( const Case& c : cases )
        EXPECT_EQ( Value( c.key, c.name ), c.expected ) << std::string( c.key.begin(), c.key.end() );
    EXPECT_TRUE( KeyExists( kControlKey + L"\\Control" ) );
    EXPECT_FALSE( KeyExists( kControlKey + L"\\Insertable" ) );
    // The page's class is declared with a ProgID, but its registration passes none, so neither the
    // subkey nor the ProgID key itself may appear.
    EXPECT_FALSE( KeyExists( kPageKey + L"\\ProgID" ) );
    EXPECT_FALSE( KeyExists( L"FrameworkTest.TestPage.1" ) );
    EXPECT_TRUE( KeyExists( L"TypeLib\\" TEST_LIBRARY_ID_TEXT L"\\1.0" ) );
}

TEST_F( RegistrationTest, UnregisteringRemovesEverythingAndMayRunTwice )
{
    // Registers first, so that there is something to remove whatever state came before.
    ASSERT_EQ( mRegister(), S_OK );
    ASSERT_EQ( mUnregister(), S_OK );
    const std::wstring removed[] = { kControlKey, kPageKey, TEST_CONTROL_PROGID,
                                     L"TypeLib\\" TEST_LIBRARY_ID_TEXT L"\\1.0" };
    for( const std::wstring& key : removed )
        EXPECT_FALSE( KeyExists( key ) ) << std::string( key.begin(), key.end() );
    // Nothing is left to remove by now, and that must count as success.
    EXPECT_EQ( mUnregister(), S_OK );
}
} // namespace

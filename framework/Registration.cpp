#include "framework/Registration.h"

#include "Platform/UniqueHandle.h"
#include "framework/COleControlModule.h"
#include "framework/ComPtr.h"

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <vector>

namespace
{
// A GUID in registry form, "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}", with its terminator.
const int kGuidTextSize = 39;

std::wstring GuidText( REFGUID guid )
{
    wchar_t text[kGuidTextSize] = {};
    StringFromGUID2( guid, text, kGuidTextSize );
    return text;
}

std::wstring ModulePath( HINSTANCE instance )
{
    wchar_t path[MAX_PATH] = {};
    DWORD length = GetModuleFileNameW( instance, path, MAX_PATH );
    if( length == 0 || length >= MAX_PATH )
        return std::wstring();
    return std::wstring( path, length );
}

// Creates subKey under HKEY_CLASSES_ROOT (null subKey: the key itself) and
// sets one value; a null text sets no value.
BOOL SetKey( const std::wstring& key, LPCWSTR valueName, const std::wstring* text )
{
    UniqueRegistryKey handle;
    if( RegCreateKeyExW( HKEY_CLASSES_ROOT, key.c_str(), 0, _null, REG_OPTION_NON_VOLATILE, KEY_WRITE, _null,
                         handle.Receive(), _null ) != ERROR_SUCCESS )
        return FALSE;
    if( text == _null )
        return TRUE;
    return RegSetValueExW( handle.Get(), valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>( text->c_str() ),
                           static_cast<DWORD>( ( text->size() + 1 ) * sizeof( wchar_t ) ) ) == ERROR_SUCCESS;
}

BOOL SetDefault( const std::wstring& key, const std::wstring& text )
{
    return SetKey( key, _null, &text );
}

BOOL DeleteTree( const std::wstring& key )
{
    LONG result = RegDeleteTreeW( HKEY_CLASSES_ROOT, key.c_str() );
    if( result == ERROR_FILE_NOT_FOUND )
        return TRUE;
    if( result != ERROR_SUCCESS )
        return FALSE;
    // RegDeleteTreeW empties the key; the key itself goes separately.
    result = RegDeleteKeyW( HKEY_CLASSES_ROOT, key.c_str() );
    return result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND;
}

BOOL RegisterServerKeys( HINSTANCE instance, REFCLSID clsid, UINT idTypeName, int registerFlags, std::wstring& clsidKey,
                         std::wstring& typeName, std::wstring& path )
{
    path = ModulePath( instance );
    if( path.empty() )
        return FALSE;
    clsidKey = GetClassKey( clsid );
    typeName = AfxLoadString( idTypeName );
    if( !SetDefault( clsidKey, typeName ) || !SetDefault( clsidKey + L"\\InprocServer32", path ) )
        return FALSE;
    if( registerFlags & afxRegApartmentThreading )
    {
        std::wstring model = L"Apartment";
        if( !SetKey( clsidKey + L"\\InprocServer32", L"ThreadingModel", &model ) )
            return FALSE;
    }
    return TRUE;
}
} // namespace

std::wstring AfxLoadString( UINT id )
{
    const wchar_t* text = _null;
    // With a zero buffer size LoadStringW hands out the resource's own text.
    int length = LoadStringW( AfxGetResourceHandle(), id, reinterpret_cast<LPWSTR>( &text ), 0 );
    if( length <= 0 || text == _null )
        return std::wstring();
    return std::wstring( text, static_cast<size_t>( length ) );
}

LPOLESTR AfxAllocTaskString( const std::wstring& text )
{
    size_t bytes = ( text.size() + 1 ) * sizeof( wchar_t );
    LPOLESTR copy = static_cast<LPOLESTR>( CoTaskMemAlloc( bytes ) );
    if( copy != _null )
        memcpy( copy, text.c_str(), bytes );
    return copy;
}

BOOL AfxOleRegisterControlClass( HINSTANCE instance, REFCLSID clsid, LPCWSTR progID, UINT idTypeName, UINT idBitmap,
                                 int registerFlags, DWORD miscStatus, REFGUID libraryID, WORD versionMajor,
                                 WORD versionMinor )
{
    std::wstring clsidKey, typeName, path;
    if( !RegisterServerKeys( instance, clsid, idTypeName, registerFlags, clsidKey, typeName, path ) )
        return FALSE;
    wchar_t number[32];
    if( !SetKey( clsidKey + L"\\Control", _null, _null ) )
        return FALSE;
    if( ( registerFlags & afxRegInsertable ) && !SetKey( clsidKey + L"\\Insertable", _null, _null ) )
        return FALSE;
    swprintf( number, 32, L", %u", idBitmap );
    if( !SetDefault( clsidKey + L"\\ToolboxBitmap32", path + number ) )
        return FALSE;
    swprintf( number, 32, L"%lu", static_cast<unsigned long>( miscStatus ) );
    if( !SetDefault( clsidKey + L"\\MiscStatus", L"0" ) || !SetDefault( clsidKey + L"\\MiscStatus\\1", number ) )
        return FALSE;
    if( !SetDefault( clsidKey + L"\\TypeLib", GuidText( libraryID ) ) )
        return FALSE;
    swprintf( number, 32, L"%u.%u", versionMajor, versionMinor );
    if( !SetDefault( clsidKey + L"\\Version", number ) )
        return FALSE;
    if( progID != _null && *progID != 0 )
    {
        if( !SetDefault( clsidKey + L"\\ProgID", progID ) || !SetDefault( progID, typeName ) ||
            !SetDefault( std::wstring( progID ) + L"\\CLSID", GuidText( clsid ) ) )
            return FALSE;
    }
    return TRUE;
}

std::wstring GetClassKey( REFCLSID clsid )
{
    return L"CLSID\\" + GuidText( clsid );
}

BOOL AfxOleRegisterPropertyPageClass( HINSTANCE instance, REFCLSID clsid, UINT idTypeName, int registerFlags )
{
    std::wstring clsidKey, typeName, path;
    return RegisterServerKeys( instance, clsid, idTypeName, registerFlags, clsidKey, typeName, path );
}

BOOL AfxOleUnregisterClass( REFCLSID clsid, LPCWSTR progID )
{
    BOOL result = DeleteTree( GetClassKey( clsid ) );
    if( progID != _null && *progID != 0 && !DeleteTree( progID ) )
        result = FALSE;
    return result;
}

BOOL AfxOleRegisterTypeLib( HINSTANCE instance, REFGUID libraryID, LPCWSTR fileName, LPCWSTR helpDir )
{
    std::wstring path = ModulePath( instance );
    if( path.empty() )
        return FALSE;
    if( fileName != _null && *fileName != 0 )
        path = path.substr( 0, path.find_last_of( L'\\' ) + 1 ) + fileName;
    ComPtr<ITypeLib> typeLib;
    if( FAILED( LoadTypeLibEx( path.c_str(), REGKIND_NONE, typeLib.Receive() ) ) || !typeLib )
        return FALSE;
    TLIBATTR* attributes = _null;
    BOOL result = SUCCEEDED( typeLib->GetLibAttr( &attributes ) ) && IsEqualGUID( attributes->guid, libraryID );
    if( attributes != _null )
        typeLib->ReleaseTLibAttr( attributes );
    if( !result )
        return FALSE;
    return SUCCEEDED(
        RegisterTypeLib( typeLib.Get(), const_cast<LPOLESTR>( path.c_str() ), const_cast<LPOLESTR>( helpDir ) ) );
}

BOOL AfxOleUnregisterTypeLib( REFGUID libraryID, WORD versionMajor, WORD versionMinor, LCID locale )
{
    wchar_t version[32];
    swprintf( version, 32, L"%x.%x", versionMajor, versionMinor );
    std::wstring key = L"TypeLib\\" + GuidText( libraryID ) + L"\\" + version;
    UniqueRegistryKey handle;
    if( RegOpenKeyExW( HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_READ, handle.Receive() ) != ERROR_SUCCESS )
        return TRUE;
    if( SUCCEEDED( UnRegisterTypeLib( libraryID, versionMajor, versionMinor, locale, SYS_WIN64 ) ) )
        return TRUE;
    // A library registered under its own locale (its lcid attribute) is not
    // found under another one: remove it under each locale it is registered with.
    std::vector<LCID> locales;
    wchar_t name[32];
    for( DWORD index = 0;; ++index )
    {
        DWORD length = 32;
        if( RegEnumKeyExW( handle.Get(), index, name, &length, _null, _null, _null, _null ) != ERROR_SUCCESS )
            break;
        wchar_t* end = _null;
        unsigned long value = wcstoul( name, &end, 16 );
        if( end != name && *end == 0 )
            locales.push_back( static_cast<LCID>( value ) );
    }
    handle.Reset();
    BOOL removed = !locales.empty();
    for( LCID registered : locales )
        removed =
            SUCCEEDED( UnRegisterTypeLib( libraryID, versionMajor, versionMinor, registered, SYS_WIN64 ) ) && removed;
    return removed;
}

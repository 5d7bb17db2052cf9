#include "ZentuviaOCX.h"

#include "ZentuviaOCXCtrl.h"
#include "ZentuviaOCXIds.h"
#include "framework/COleObjectFactory.h"
#include "framework/Registration.h"

#include <cwchar>

CZentuviaOCXApp theApp;

BOOL CZentuviaOCXApp::InitInstance()
{
    return COleControlModule::InitInstance();
}

int CZentuviaOCXApp::ExitInstance()
{
    return COleControlModule::ExitInstance();
}

namespace
{
bool ClassKeyExists( REFCLSID clsid )
{
    wchar_t key[64] = L"CLSID\\";
    StringFromGUID2( clsid, key + 6, 40 );
    HKEY handle = _null;
    if( RegOpenKeyExW( HKEY_CLASSES_ROOT, key, 0, KEY_READ, &handle ) != ERROR_SUCCESS )
        return false;
    RegCloseKey( handle );
    return true;
}

HRESULT CreateCategoryManager( ICatRegister** manager )
{
    return CoCreateInstance( CLSID_StdComponentCategoriesMgr, _null, CLSCTX_INPROC_SERVER, IID_ICatRegister,
                             reinterpret_cast<void**>( manager ) );
}
} // namespace

HRESULT CreateComponentCategory( REFCATID catid, const WCHAR* description )
{
    ICatRegister* manager = _null;
    HRESULT result = CreateCategoryManager( &manager );
    if( FAILED( result ) )
        return result;

    CATEGORYINFO info = {};
    info.catid = catid;
    info.lcid = 0x0409;
    const size_t room = sizeof( info.szDescription ) / sizeof( info.szDescription[0] ) - 1;
    wcsncpy( info.szDescription, description, room );
    info.szDescription[room] = 0;

    result = manager->RegisterCategories( 1, &info );
    manager->Release();
    return result;
}

HRESULT RegisterCLSIDInCategory( REFCLSID clsid, REFCATID catid )
{
    ICatRegister* manager = _null;
    HRESULT result = CreateCategoryManager( &manager );
    if( FAILED( result ) )
        return result;
    CATID categories[1] = { catid };
    result = manager->RegisterClassImplCategories( clsid, 1, categories );
    manager->Release();
    return result;
}

HRESULT UnRegisterCLSIDInCategory( REFCLSID clsid, REFCATID catid )
{
    ICatRegister* manager = _null;
    HRESULT result = CreateCategoryManager( &manager );
    if( FAILED( result ) )
        return result;
    CATID categories[1] = { catid };
    result = manager->UnRegisterClassImplCategories( clsid, 1, categories );
    manager->Release();
    // Wine's category manager fails once the class key is gone (the class
    // step removes it first); a class without a key is in no category.
    if( FAILED( result ) && !ClassKeyExists( clsid ) )
        return S_OK;
    return result;
}

STDAPI DllRegisterServer()
{
    AFX_MANAGE_STATE( AfxGetStaticModuleState() );

    if( !AfxOleRegisterTypeLib( AfxGetInstanceHandle(), kZentuviaOCXLibId ) )
        return SELFREG_E_TYPELIB;
    if( !COleObjectFactory::UpdateRegistryAll( TRUE ) )
        return SELFREG_E_CLASS;

    HRESULT result =
        CreateComponentCategory( kCatIdSafeForInitializing, L"Controls safely initializable from persistent data!" );
    if( FAILED( result ) )
        return result;
    result = RegisterCLSIDInCategory( ZentuviaOCXCtrl::guid, kCatIdSafeForInitializing );
    if( FAILED( result ) )
        return result;
    result = CreateComponentCategory( kCatIdSafeForScripting, L"Controls safely scriptable!" );
    if( FAILED( result ) )
        return result;
    result = RegisterCLSIDInCategory( ZentuviaOCXCtrl::guid, kCatIdSafeForScripting );
    if( FAILED( result ) )
        return result;
    return S_OK;
}

STDAPI DllUnregisterServer()
{
    AFX_MANAGE_STATE( AfxGetStaticModuleState() );

    if( !AfxOleUnregisterTypeLib( kZentuviaOCXLibId, kZentuviaOCXLibMajor, kZentuviaOCXLibMinor, 0 ) )
        return SELFREG_E_TYPELIB;
    if( !COleObjectFactory::UpdateRegistryAll( FALSE ) )
        return SELFREG_E_CLASS;

    // The categories themselves stay defined: other controls may be in them.
    HRESULT result = UnRegisterCLSIDInCategory( ZentuviaOCXCtrl::guid, kCatIdSafeForInitializing );
    if( FAILED( result ) )
        return result;
    result = UnRegisterCLSIDInCategory( ZentuviaOCXCtrl::guid, kCatIdSafeForScripting );
    if( FAILED( result ) )
        return result;
    return S_OK;
}

#include "ZentuviaOCX.h"

#include "Platform/Thread.h"
#include "Platform/UniqueHandle.h"
#include "ZentuviaOCXCtrl.h"
#include "ZentuviaOCXIds.h"
#include "framework/COleObjectFactory.h"
#include "framework/ComPtr.h"
#include "framework/ExceptionBarrier.h"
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

BOOL CZentuviaOCXApp::CanUnloadNow()
{
    return Thread::CountLiveWorkers() == 0;
}

namespace
{
// English (United States), the language of the category descriptions.
const LCID kDescriptionLocale = MAKELCID( MAKELANGID( LANG_ENGLISH, SUBLANG_ENGLISH_US ), SORT_DEFAULT );
static_assert( kDescriptionLocale == 0x0409, "the categories are described in English (United States)" );

// The component categories the control is entered in, in the order of registration.
struct ControlCategory
{
    const CATID* mId;
    const wchar_t* mDescription;
};
const ControlCategory kControlCategories[] = {
    { &kCatIdSafeForInitializing, L"Controls safely initializable from persistent data!" },
    { &kCatIdSafeForScripting, L"Controls safely scriptable!" },
};

bool ClassKeyExists( REFCLSID clsid )
{
    UniqueRegistryKey handle;
    return RegOpenKeyExW( HKEY_CLASSES_ROOT, GetClassKey( clsid ).c_str(), 0, KEY_READ, handle.Receive() ) ==
           ERROR_SUCCESS;
}

// Makes a category manager and hands it to call; the failure to make it,
// or the HRESULT of call, is the answer.
template <typename Call>
HRESULT WithCategoryManager( Call call )
{
    ComPtr<ICatRegister> manager;
    HRESULT result = CoCreateInstance( CLSID_StdComponentCategoriesMgr, _null, CLSCTX_INPROC_SERVER, IID_ICatRegister,
                                       manager.ReceiveVoid() );
    if( FAILED( result ) )
        return result;
    return call( manager.Get() );
}
} // namespace

HRESULT CreateComponentCategory( REFCATID catid, const WCHAR* description )
{
    CATEGORYINFO info = {};
    info.catid = catid;
    info.lcid = kDescriptionLocale;
    const size_t room = sizeof( info.szDescription ) / sizeof( info.szDescription[0] ) - 1;
    wcsncpy( info.szDescription, description, room );
    info.szDescription[room] = 0;
    return WithCategoryManager( [&]( ICatRegister* manager ) { return manager->RegisterCategories( 1, &info ); } );
}

HRESULT RegisterCLSIDInCategory( REFCLSID clsid, REFCATID catid )
{
    CATID categories[1] = { catid };
    return WithCategoryManager( [&]( ICatRegister* manager )
                                { return manager->RegisterClassImplCategories( clsid, 1, categories ); } );
}

HRESULT UnRegisterCLSIDInCategory( REFCLSID clsid, REFCATID catid )
{
    CATID categories[1] = { catid };
    HRESULT result = WithCategoryManager( [&]( ICatRegister* manager )
                                          { return manager->UnRegisterClassImplCategories( clsid, 1, categories ); } );
    // Wine's category manager fails once the class key is gone (the class
    // step removes it first); a class without a key is in no category.
    if( FAILED( result ) && !ClassKeyExists( clsid ) )
        return S_OK;
    return result;
}

namespace
{
HRESULT RegisterServer()
{
    if( !AfxOleRegisterTypeLib( AfxGetInstanceHandle(), kZentuviaOCXLibId ) )
        return SELFREG_E_TYPELIB;
    if( !COleObjectFactory::UpdateRegistryAll( TRUE ) )
        return SELFREG_E_CLASS;

    for( const ControlCategory& category : kControlCategories )
    {
        HRESULT result = CreateComponentCategory( *category.mId, category.mDescription );
        if( FAILED( result ) )
            return result;
        result = RegisterCLSIDInCategory( ZentuviaOCXCtrl::guid, *category.mId );
        if( FAILED( result ) )
            return result;
    }
    return S_OK;
}

HRESULT UnregisterServer()
{
    if( !AfxOleUnregisterTypeLib( kZentuviaOCXLibId, kZentuviaOCXLibMajor, kZentuviaOCXLibMinor ) )
        return SELFREG_E_TYPELIB;
    if( !COleObjectFactory::UpdateRegistryAll( FALSE ) )
        return SELFREG_E_CLASS;

    // The categories themselves stay defined: other controls may be in them.
    for( const ControlCategory& category : kControlCategories )
    {
        HRESULT result = UnRegisterCLSIDInCategory( ZentuviaOCXCtrl::guid, *category.mId );
        if( FAILED( result ) )
            return result;
    }
    return S_OK;
}
} // namespace

STDAPI DllRegisterServer()
{
    AFX_MANAGE_STATE( AfxGetStaticModuleState() );
    return ExceptionBarrier( &RegisterServer );
}

STDAPI DllUnregisterServer()
{
    AFX_MANAGE_STATE( AfxGetStaticModuleState() );
    return ExceptionBarrier( &UnregisterServer );
}

#include "framework/COleControlModule.h"

#include "framework/COleControl.h"
#include "framework/COleObjectFactory.h"
#include "framework/TypeLibCache.h"

// The image base of whatever module this library is linked into.
extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace
{
COleControlModule* sModule = _null;
LONG sLockCount = 0;
AFX_MODULE_STATE sModuleState = { _null };
} // namespace

COleControlModule::COleControlModule( LPCWSTR appName ) : m_pszAppName( appName )
{
    sModule = this;
}

COleControlModule::~COleControlModule()
{
    if( sModule == this )
        sModule = _null;
}

BOOL COleControlModule::InitInstance()
{
    return COleObjectFactory::RegisterAll();
}

int COleControlModule::ExitInstance()
{
    COleObjectFactory::RevokeAll();
    return 0;
}

BOOL COleControlModule::CanUnloadNow()
{
    return TRUE;
}

COleControlModule* AfxGetModule()
{
    return sModule;
}

HINSTANCE AfxGetInstanceHandle()
{
    return reinterpret_cast<HINSTANCE>( &__ImageBase );
}

HINSTANCE AfxGetResourceHandle()
{
    return AfxGetInstanceHandle();
}

AFX_MODULE_STATE* AfxGetStaticModuleState()
{
    sModuleState.m_hCurrentInstanceHandle = AfxGetInstanceHandle();
    return &sModuleState;
}

AFX_MODULE_STATE* AfxGetModuleState()
{
    return AfxGetStaticModuleState();
}

void AfxOleLockApp()
{
    ++sLockCount;
}

void AfxOleUnlockApp()
{
    if( sLockCount > 0 )
        --sLockCount;
}

LONG AfxOleGetLockCount()
{
    return sLockCount;
}

HRESULT AfxDllGetClassObject( REFCLSID clsid, REFIID iid, void** object )
{
    if( object == _null )
        return E_POINTER;
    *object = _null;
    COleObjectFactory* factory = COleObjectFactory::FindRegistered( clsid );
    if( factory == _null )
        return CLASS_E_CLASSNOTAVAILABLE;
    return factory->QueryInterface( iid, object );
}

HRESULT AfxDllCanUnloadNow()
{
    if( sLockCount != 0 || ( sModule != _null && !sModule->CanUnloadNow() ) )
        return S_FALSE;
    // Nothing of the module lives: the type libraries it holds can go before COM unloads it.
    CTypeLibCache::UnloadAll();
    AfxUnregisterControlWindowClass();
    return S_OK;
}

extern "C"
{
    STDAPI DllGetClassObject( REFCLSID clsid, REFIID iid, LPVOID* object )
    {
        return AfxDllGetClassObject( clsid, iid, object );
    }

    STDAPI DllCanUnloadNow()
    {
        return AfxDllCanUnloadNow();
    }

    BOOL WINAPI DllMain( HINSTANCE instance, DWORD reason, LPVOID )
    {
        if( reason == DLL_PROCESS_ATTACH )
        {
            DisableThreadLibraryCalls( instance );
            if( sModule != _null && !sModule->InitInstance() )
            {
                sModule->ExitInstance();
                return FALSE;
            }
        }
        else if( reason == DLL_PROCESS_DETACH )
        {
            if( sModule != _null )
                sModule->ExitInstance();
        }
        return TRUE;
    }

} // extern "C"

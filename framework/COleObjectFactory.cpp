#include "framework/COleObjectFactory.h"

#include "framework/COleControlModule.h"

COleObjectFactory* COleObjectFactory::sFirstFactory = nullptr;

COleObjectFactory::COleObjectFactory( REFCLSID clsid, const CRuntimeClass* runtimeClass, BOOL multiInstance,
                                      LPCWSTR progID )
    : m_clsid( clsid ), m_pRuntimeClass( runtimeClass ), m_bMultiInstance( multiInstance ), m_lpszProgID( progID ),
      m_bRegistered( FALSE ), m_pNextFactory( sFirstFactory )
{
    sFirstFactory = this;
}

COleObjectFactory::~COleObjectFactory()
{
    for( COleObjectFactory** link = &sFirstFactory; *link != nullptr; link = &( *link )->m_pNextFactory )
    {
        if( *link == this )
        {
            *link = m_pNextFactory;
            break;
        }
    }
}

BOOL COleObjectFactory::UpdateRegistry( BOOL bRegister )
{
    (void)bRegister;
    return TRUE;
}

BOOL COleObjectFactory::UpdateRegistryAll( BOOL bRegister )
{
    for( COleObjectFactory* factory = sFirstFactory; factory != nullptr; factory = factory->m_pNextFactory )
    {
        if( !factory->UpdateRegistry( bRegister ) )
            return FALSE;
    }
    return TRUE;
}

BOOL COleObjectFactory::RegisterAll()
{
    BOOL result = TRUE;
    for( COleObjectFactory* factory = sFirstFactory; factory != nullptr; factory = factory->m_pNextFactory )
    {
        if( !factory->Register() )
            result = FALSE;
    }
    return result;
}

void COleObjectFactory::RevokeAll()
{
    for( COleObjectFactory* factory = sFirstFactory; factory != nullptr; factory = factory->m_pNextFactory )
        factory->Revoke();
}

BOOL COleObjectFactory::Register()
{
    m_bRegistered = TRUE;
    return TRUE;
}

void COleObjectFactory::Revoke()
{
    m_bRegistered = FALSE;
}

COleObjectFactory* COleObjectFactory::FindRegistered( REFCLSID clsid )
{
    for( COleObjectFactory* factory = sFirstFactory; factory != nullptr; factory = factory->m_pNextFactory )
    {
        if( factory->m_bRegistered && IsEqualCLSID( factory->m_clsid, clsid ) )
            return factory;
    }
    return nullptr;
}

STDMETHODIMP COleObjectFactory::QueryInterface( REFIID iid, void** object )
{
    if( object == nullptr )
        return E_POINTER;
    if( IsEqualIID( iid, IID_IUnknown ) || IsEqualIID( iid, IID_IClassFactory ) )
    {
        *object = static_cast<IClassFactory*>( this );
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

// A factory is a static object: its life is the module's, not its references'.
STDMETHODIMP_( ULONG ) COleObjectFactory::AddRef()
{
    return 2;
}

STDMETHODIMP_( ULONG ) COleObjectFactory::Release()
{
    return 1;
}

STDMETHODIMP COleObjectFactory::CreateInstance( IUnknown* outer, REFIID iid, void** object )
{
    if( object == nullptr )
        return E_POINTER;
    *object = nullptr;
    if( outer != nullptr )
        return CLASS_E_NOAGGREGATION;
    if( m_pRuntimeClass == nullptr )
        return E_UNEXPECTED;
    CCmdTarget* target = m_pRuntimeClass->CreateObject();
    if( target == nullptr )
        return E_OUTOFMEMORY;
    HRESULT result = target->ExternalQueryInterface( &iid, object );
    if( FAILED( result ) )
    {
        // Takes the new object's count through 1 to 0, which deletes it.
        target->ExternalAddRef();
        target->ExternalRelease();
    }
    return result;
}

STDMETHODIMP COleObjectFactory::LockServer( BOOL lock )
{
    if( lock )
        AfxOleLockApp();
    else
        AfxOleUnlockApp();
    return S_OK;
}

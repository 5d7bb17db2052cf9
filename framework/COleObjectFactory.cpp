#include "framework/COleObjectFactory.h"

#include "framework/COleControlModule.h"
#include "framework/ExceptionBarrier.h"

COleObjectFactory* COleObjectFactory::sFirstFactory = _null;

COleObjectFactory::COleObjectFactory( REFCLSID clsid, const CRuntimeClass* runtimeClass, BOOL multiInstance,
                                      LPCWSTR progID )
    : m_clsid( clsid ), m_lpszProgID( progID ), mRuntimeClass( runtimeClass ), mMultiInstance( multiInstance ),
      mRegistered( FALSE ), mNextFactory( sFirstFactory )
{
    sFirstFactory = this;
}

COleObjectFactory::~COleObjectFactory()
{
    for( COleObjectFactory** link = &sFirstFactory; *link != _null; link = &( *link )->mNextFactory )
    {
        if( *link == this )
        {
            *link = mNextFactory;
            break;
        }
    }
}

BOOL COleObjectFactory::UpdateRegistry( BOOL )
{
    return TRUE;
}

BOOL COleObjectFactory::UpdateRegistryAll( BOOL bRegister )
{
    for( COleObjectFactory* factory = sFirstFactory; factory != _null; factory = factory->mNextFactory )
        if( !factory->UpdateRegistry( bRegister ) )
            return FALSE;
    return TRUE;
}

BOOL COleObjectFactory::RegisterAll()
{
    BOOL result = TRUE;
    for( COleObjectFactory* factory = sFirstFactory; factory != _null; factory = factory->mNextFactory )
        if( !factory->Register() )
            result = FALSE;
    return result;
}

void COleObjectFactory::RevokeAll()
{
    for( COleObjectFactory* factory = sFirstFactory; factory != _null; factory = factory->mNextFactory )
        factory->Revoke();
}

BOOL COleObjectFactory::Register()
{
    mRegistered = TRUE;
    return TRUE;
}

void COleObjectFactory::Revoke()
{
    mRegistered = FALSE;
}

COleObjectFactory* COleObjectFactory::FindRegistered( REFCLSID clsid )
{
    for( COleObjectFactory* factory = sFirstFactory; factory != _null; factory = factory->mNextFactory )
        if( factory->mRegistered && IsEqualCLSID( factory->m_clsid, clsid ) )
            return factory;
    return _null;
}

STDMETHODIMP COleObjectFactory::QueryInterface( REFIID iid, void** object )
{
    if( object == _null )
        return E_POINTER;
    if( IsEqualIID( iid, IID_IUnknown ) || IsEqualIID( iid, IID_IClassFactory ) )
    {
        *object = static_cast<IClassFactory*>( this );
        return S_OK;
    }
    *object = _null;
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
    if( object == _null )
        return E_POINTER;
    *object = _null;
    if( outer != _null )
        return CLASS_E_NOAGGREGATION;
    if( mRuntimeClass == _null )
        return E_UNEXPECTED;
    // Making the object may throw: its allocation or its constructor.
    CCmdTarget* target = _null;
    HRESULT made = ExceptionBarrier(
        [&]
        {
            target = mRuntimeClass->CreateObject();
            return target != _null ? S_OK : E_OUTOFMEMORY;
        } );
    if( FAILED( made ) )
        return made;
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

// The class factory of one creatable class (control or property page). Each
// factory is a static object; its constructor enters it into the module's
// factory list, its destructor takes it out. In a DLL, "registering" a factory
// makes it visible to DllGetClassObject (COleControlModule::InitInstance
// registers every one); nothing is entered into the COM runtime's table.
//
// The factory object is its own IClassFactory. Its reference count is
// ignored (a static object lives as long as the DLL); LockServer counts into
// the module's lock count. CreateInstance makes the object through its
// run-time class, refuses aggregation (CLASS_E_NOAGGREGATION) and hands the
// caller the asked interface, deleting the object when it lacks it.
//
// A class declares its factory with DECLARE_OLECREATE_EX( MyCtrl ) and
// defines it with IMPLEMENT_OLECREATE_EX( MyCtrl, L"My.Ctrl.1", l, w1, w2,
// b1, ..., b8 ); the nested class MyCtrl::MyCtrlFactory then needs its
// UpdateRegistry written by the class.
#pragma once

#include "framework/CCmdTarget.h"

class COleObjectFactory : public IClassFactory
{
public:
    COleObjectFactory( REFCLSID clsid, const CRuntimeClass* runtimeClass, BOOL multiInstance, LPCWSTR progID );
    virtual ~COleObjectFactory();

    COleObjectFactory( const COleObjectFactory& ) = delete;
    COleObjectFactory& operator=( const COleObjectFactory& ) = delete;

    // Writes (TRUE) or removes (FALSE) the class's registry entries. The
    // default does nothing and answers TRUE.
    virtual BOOL UpdateRegistry( BOOL bRegister );

    // UpdateRegistry of every factory of the list, stopping at the first
    // failure. TRUE when all succeeded.
    static BOOL UpdateRegistryAll( BOOL bRegister = TRUE );
    static BOOL RegisterAll();
    static void RevokeAll();

    BOOL Register();
    void Revoke();
    BOOL IsRegistered() const { return mRegistered; }

    // The registered factory for a class identifier, or null.
    static COleObjectFactory* FindRegistered( REFCLSID clsid );

    // IUnknown and IClassFactory.
    STDMETHOD( QueryInterface )( REFIID iid, void** object ) override;
    STDMETHOD_( ULONG, AddRef )() override;
    STDMETHOD_( ULONG, Release )() override;
    STDMETHOD( CreateInstance )( IUnknown* outer, REFIID iid, void** object ) override;
    STDMETHOD( LockServer )( BOOL lock ) override;

    // The class and its ProgID, for a derived UpdateRegistry.
    CLSID m_clsid;
    LPCWSTR m_lpszProgID;

private:
    const CRuntimeClass* mRuntimeClass;
    BOOL mMultiInstance;
    BOOL mRegistered;
    COleObjectFactory* mNextFactory;

    // Head of the module's factory list (newest first).
    static COleObjectFactory* sFirstFactory;
};

#define DECLARE_OLECREATE_EX( theClass )                                                                           \
public:                                                                                                            \
    class theClass##Factory : public COleObjectFactory                                                             \
    {                                                                                                              \
    public:                                                                                                        \
        theClass##Factory( REFCLSID clsid, const CRuntimeClass* runtimeClass, BOOL multiInstance, LPCWSTR progID ) \
            : COleObjectFactory( clsid, runtimeClass, multiInstance, progID )                                      \
        {                                                                                                          \
        }                                                                                                          \
        virtual BOOL UpdateRegistry( BOOL bRegister ) override;                                                    \
    };                                                                                                             \
    static theClass##Factory factory;                                                                              \
    static const GUID guid;

#define IMPLEMENT_OLECREATE_EX( theClass, progID, l, w1, w2, b1, b2, b3, b4, b5, b6, b7, b8 ) \
    const GUID theClass::guid = { l, w1, w2, { b1, b2, b3, b4, b5, b6, b7, b8 } };            \
    theClass::theClass##Factory theClass::factory( theClass::guid, RUNTIME_CLASS( theClass ), FALSE, progID );

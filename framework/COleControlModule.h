// The DLL module of a control: one static object of a class derived from
// COleControlModule per DLL. The framework's DLL entry (DllMain, defined in
// this module's source) calls InitInstance when the DLL is attached to a
// process and ExitInstance when it is detached or InitInstance failed.
//
// The framework also defines the exports DllGetClassObject and
// DllCanUnloadNow: a DLL lists them in its .def file next to its own
// DllRegisterServer and DllUnregisterServer.
//  - DllGetClassObject finds the registered factory (COleObjectFactory) whose
//    class identifier matches; CLASS_E_CLASSNOTAVAILABLE when none does.
//  - DllCanUnloadNow answers S_OK when no object of the module lives, no
//    factory is locked and the module says it runs nothing of its own
//    (CanUnloadNow), S_FALSE otherwise.
#pragma once

#include "framework/CCmdTarget.h"

class COleControlModule
{
public:
    // Becomes the module's one instance; appName is kept for reference only.
    explicit COleControlModule( LPCWSTR appName = _null );
    virtual ~COleControlModule();

    COleControlModule( const COleControlModule& ) = delete;
    COleControlModule& operator=( const COleControlModule& ) = delete;

    // Registers every factory of the module's list (COleObjectFactory::RegisterAll),
    // which makes them available to DllGetClassObject. TRUE on success.
    virtual BOOL InitInstance();
    // Revokes every factory. Answers 0.
    virtual int ExitInstance();
    // False while code of the module still runs on threads of its own after
    // its objects are gone; TRUE by default. Any thread.
    virtual BOOL CanUnloadNow();

    LPCWSTR m_pszAppName;
};

// The module whose DllMain runs, or null before its static object exists.
COleControlModule* AfxGetModule();

// The instance handle of the module (DLL or program) that the framework is linked into.
HINSTANCE AfxGetInstanceHandle();
HINSTANCE AfxGetResourceHandle();

// The framework keeps no per-module state of its own: a DLL holds exactly one
// module, so AFX_MANAGE_STATE only marks the entry points where such a switch
// would happen.
struct AFX_MODULE_STATE
{
    HINSTANCE m_hCurrentInstanceHandle;
};
AFX_MODULE_STATE* AfxGetStaticModuleState();
AFX_MODULE_STATE* AfxGetModuleState();
#define AFX_MANAGE_STATE( moduleState ) (void)( moduleState )

// The count of live objects (controls, property pages) and factory locks that
// DllCanUnloadNow looks at. Window thread only.
void AfxOleLockApp();
void AfxOleUnlockApp();
LONG AfxOleGetLockCount();

// For a DLL built on the framework: what its DllGetClassObject and
// DllCanUnloadNow exports answer (the exports call these).
HRESULT AfxDllGetClassObject( REFCLSID clsid, REFIID iid, void** object );
HRESULT AfxDllCanUnloadNow();

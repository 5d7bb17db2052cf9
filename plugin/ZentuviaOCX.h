#pragma once

#include "framework/COleControlModule.h"

#include <comcat.h>

// The DLL module around the control: one static object, theApp, made when
// the DLL is loaded. The framework's DLL entry calls InitInstance on process
// attach (every class factory becomes available to DllGetClassObject) and
// ExitInstance on detach (they are revoked). The DLL exports
// DllCanUnloadNow and DllGetClassObject (the framework's) and
// DllRegisterServer and DllUnregisterServer (below).
class CZentuviaOCXApp : public COleControlModule
{
public:
    virtual BOOL InitInstance() override;
    virtual int ExitInstance() override;
    // False while a download worker still runs: one let go by a control that
    // is gone ends by itself, in this module's code.
    virtual BOOL CanUnloadNow() override;
};

extern CZentuviaOCXApp theApp;

// Defines a component category with its English (United States)
// description, cut to 127 characters. The category manager's failure, or
// its HRESULT, is the answer.
HRESULT CreateComponentCategory( REFCATID catid, const WCHAR* description );
// Enters or removes a class as an implementer of a category; the category
// manager's failure, or its HRESULT, is the answer.
HRESULT RegisterCLSIDInCategory( REFCLSID clsid, REFCATID catid );
HRESULT UnRegisterCLSIDInCategory( REFCLSID clsid, REFCATID catid );

// The registration exports. Each step runs in order and the first failure is
// the answer: SELFREG_E_TYPELIB for the type library, SELFREG_E_CLASS for the
// classes, the category manager's HRESULT for a category step. Nothing is
// rolled back. Unregistering leaves both categories defined. Any thread;
// registry only.
STDAPI DllRegisterServer();
STDAPI DllUnregisterServer();

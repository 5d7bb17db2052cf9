// A control built on the framework for the framework's tests only: two
// persistent properties ("text" and "count"), a window that it subclasses
// and paints, an IObjectSafety part, a property page, and a record of what
// happened (TestControlState).
#pragma once

#include "framework/COleControl.h"
#include "framework/COleControlModule.h"
#include "framework/COleObjectFactory.h"
#include "framework/COlePropertyPage.h"

#include <objsafe.h>

#include <string>

class TestModule : public COleControlModule
{
public:
    BOOL InitInstance() override;
    int ExitInstance() override;
};

class TestControl : public COleControl
{
    DECLARE_DYNCREATE( TestControl )
    DECLARE_OLECREATE_EX( TestControl )
    DECLARE_INTERFACE_MAP()
    DECLARE_MESSAGE_MAP()
    DECLARE_DISPATCH_MAP()
    DECLARE_EVENT_MAP()

public:
    TestControl();
    ~TestControl() override;

    void DoPropExchange( CPropExchange* pPX ) override;
    STDMETHOD( GetClassID )( CLSID* clsid ) override;
    UINT GetTypeInfoCount() override;
    HRESULT GetTypeLib( LCID lcid, LPTYPELIB* ppTypeLib ) override;
    CTypeLibCache* GetTypeLibCache() override;
    LPCLSID GetPropPageIDs( ULONG& cPropPages ) override;
    UINT GetUserTypeNameID() override;
    DWORD GetMiscStatus() override;
    BOOL PreTranslateMessage( MSG* pMsg ) override;
    void OnClose( DWORD dwSaveOption ) override;
    void OnDraw( HDC dc, const RECT& bounds, const RECT& invalid ) override;

    using COleControl::GetMiscStatus;
    using COleControl::GetTypeInfoCount;

protected:
    afx_msg int OnCreate( LPCREATESTRUCT createStruct );
    afx_msg void OnDestroy();

    BEGIN_INTERFACE_PART( ObjSafe, IObjectSafety )
    STDMETHOD( GetInterfaceSafetyOptions )( REFIID iid, DWORD* supported, DWORD* enabled ) override;
    STDMETHOD( SetInterfaceSafetyOptions )( REFIID iid, DWORD mask, DWORD enabled ) override;
    END_INTERFACE_PART( ObjSafe )

private:
    static LRESULT CALLBACK SubclassProc( HWND window, UINT message, WPARAM wParam, LPARAM lParam );
    void Record();

    std::wstring mText;
    long mCount;
    HWND mSubclassedWindow;
    WNDPROC mOldWndProc;
};

class TestPage : public COlePropertyPage
{
    DECLARE_DYNCREATE( TestPage )
    DECLARE_OLECREATE_EX( TestPage )
    DECLARE_MESSAGE_MAP()

public:
    TestPage();
    void DoDataExchange( CDataExchange* pDX ) override;
};

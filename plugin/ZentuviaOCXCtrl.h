#pragma once

#include "LoaderHost.h"
#include "Platform/UniqueHandle.h"
#include "framework/COleControl.h"
#include "framework/COleObjectFactory.h"

#include <objsafe.h>

struct ScriptCallArgs;

// The ActiveX control a page embeds. It owns the plug-in's LoaderHost by
// value: at construction it presets the host's status text to the message
// that another game already runs (in the user interface language), and at
// its first property exchange (the first after construction, and the first
// after each host shutdown) it hands the page's parameters to the host.
// Later exchanges leave the host alone.
//
// The control has no scriptable members or events of its own. Through
// IObjectSafety it declares itself safe for untrusted callers and data and
// refuses to have either option turned off.
//
// Thread: apartment; construction, exchanges and destruction run on the
// thread that owns the control's window. Nothing throws.
class ZentuviaOCXCtrl : public COleControl
{
    DECLARE_DYNCREATE( ZentuviaOCXCtrl )
    DECLARE_OLECREATE_EX( ZentuviaOCXCtrl )
    DECLARE_INTERFACE_MAP()
    DECLARE_MESSAGE_MAP()
    DECLARE_DISPATCH_MAP()
    DECLARE_EVENT_MAP()

public:
    // The control's miscellaneous status, registered and answered alike.
    static constexpr DWORD kMiscStatus = OLEMISC_SETCLIENTSITEFIRST | OLEMISC_ACTIVATEWHENVISIBLE | OLEMISC_INSIDEOUT |
                                         OLEMISC_CANTLINKINSIDE | OLEMISC_RECOMPOSEONRESIZE;
    static_assert( kMiscStatus == 0x20191, "the status the control has always registered" );
    // Options the control supports and keeps enabled, for every interface it has.
    static constexpr DWORD kSafetyOptions = INTERFACESAFE_FOR_UNTRUSTED_CALLER | INTERFACESAFE_FOR_UNTRUSTED_DATA;

    ZentuviaOCXCtrl();
    virtual ~ZentuviaOCXCtrl();

    virtual void DoPropExchange( CPropExchange* pPX ) override;
    virtual UINT GetTypeInfoCount() override;
    virtual HRESULT GetTypeLib( LCID lcid, LPTYPELIB* ppTypeLib ) override;
    virtual CTypeLibCache* GetTypeLibCache() override;
    virtual LPCLSID GetPropPageIDs( ULONG& cPropPages ) override;
    virtual UINT GetUserTypeNameID() override;
    virtual DWORD GetMiscStatus() override;
    STDMETHOD( GetClassID )( CLSID* clsid ) override;
    // Backspace and Tab key messages go to the running game first; the
    // container's TranslateAccelerator brings them here.
    virtual BOOL PreTranslateMessage( MSG* pMsg ) override;
    // The host's shutdown is asked for (the game is called no more), the
    // framework's close runs, and the shutdown is carried out when the
    // outermost call into the control returns.
    virtual void OnClose( DWORD dwSaveOption ) override;

    // WM_CREATE: subclasses the window the control draws into, attaches the
    // host (which calls the page's "pluginok" through this window), starts a
    // loader that is ready at once, tells the top-level window
    // (WM_PLUGIN_CREATED) and takes the focus. -1 when the framework's own
    // creation fails; nothing is done then.
    afx_msg int OnCreate( LPCREATESTRUCT createStruct );
    // WM_DESTROY: the framework's handling, then the host's shutdown. The
    // window stays subclassed; the host is reset.
    afx_msg void OnDestroy();

    // The window procedure of mSubclassedWindow; it finds its control in the
    // window's user data (DefWindowProcW without one). Re-entrant: the host,
    // the top-level window and the game may send to the window while a
    // message is handled.
    static LRESULT CALLBACK SubclassWindowProc( HWND window, UINT message, WPARAM wParam, LPARAM lParam );
    // The page URL into buffer: at most size - 1 characters and a zero; the
    // buffer is left as it was without a site, moniker or name. For the
    // message being handled: a sender of another thread is written to only
    // through checks (SenderMemory.h).
    void GetPageURL( wchar_t* buffer, u32 size );
    // Calls the named function of the page's script with the block's
    // arguments and stores its result (ScriptBridge.h); silent on every
    // failure. For the message being handled: what a sender of another thread
    // names is read and written only through checks.
    void CallPageScript( const wchar_t* name, ScriptCallArgs* args );

    // The plug-in's central object; window thread only.
    LoaderHost mHost;
    // The window the control subclassed to draw into, 0 until then.
    HWND mSubclassedWindow;
    // The window procedure and user data that were in place before the subclassing.
    LONG_PTR mOldWndProc;
    LONG_PTR mOldUserData;
    // Drops posted copies of the call-script and page-URL messages on the
    // way to the control's windows, from the first window on.
    UniqueWindowHook mPostedCallFilter;

    // IObjectSafety, sharing the control's identity and reference count.
    BEGIN_INTERFACE_PART( ObjSafe, IObjectSafety )
    STDMETHOD( GetInterfaceSafetyOptions )( REFIID iid, DWORD* supported, DWORD* enabled ) override;
    STDMETHOD( SetInterfaceSafetyOptions )( REFIID iid, DWORD mask, DWORD enabled ) override;
    END_INTERFACE_PART( ObjSafe )
};

#include "ZentuviaOCXCtrl.h"

#include "ControlMessages.h"
#include "PageParameters.h"
#include "Platform/File.h"
#include "Platform/System.h"
#include "ScriptBridge.h"
#include "SenderMemory.h"
#include "ZentuviaOCXIds.h"
#include "ZentuviaOCXPropPage.h"
#include "framework/COleControlModule.h"
#include "framework/ComPtr.h"
#include "framework/ControlDc.h"
#include "framework/ExceptionBarrier.h"
#include "framework/FaultBarrier.h"
#include "framework/ReferenceGuard.h"
#include "framework/Registration.h"
#include "res/Resource.h"

#include <string>

namespace
{
bool IsLauncherInstalled()
{
    return FileExists( GetLauncherPath( GetLocalAppDataDirectory() ) );
}

// The control's windows get the call-script and page-URL messages only as
// sent ones: a posted copy, which any process can put in the queue, becomes
// WM_NULL before it is dispatched.
LRESULT CALLBACK DropPostedPrivateCalls( int code, WPARAM wParam, LPARAM lParam )
{
    MSG* message = reinterpret_cast<MSG*>( lParam );
    if( code == HC_ACTION && message != _null && IsPrivateCall( message->message ) && message->hwnd != _null &&
        GetWindowLongPtrW( message->hwnd, GWLP_WNDPROC ) ==
            reinterpret_cast<LONG_PTR>( &ZentuviaOCXCtrl::SubclassWindowProc ) )
        message->message = WM_NULL;
    return CallNextHookEx( _null, code, wParam, lParam );
}

// The window the control draws into: the one its paint-background device
// context belongs to, or null. The device context is given back at once.
HWND FindDrawingWindow( COleControl& control )
{
    ControlDc dc( control, _null, OLEDC_PAINTBKGND );
    return dc.IsValid() ? WindowFromDC( dc.Get() ) : _null;
}

String ToString( const std::wstring& text )
{
    return String( text.c_str(), static_cast<u32>( text.size() ) );
}

String ExchangeText( CPropExchange* pPX, LPCWSTR name )
{
    std::wstring text;
    PX_String( pPX, name, text );
    return ToString( text );
}
// What the window procedure asks of the control, over its host.
class ControlTarget : public ControlWindowTarget
{
public:
    explicit ControlTarget( ZentuviaOCXCtrl& control ) : mControl( control ) {}

    void ActivateInPlace() override { mControl.OnActivateInPlace( TRUE, _null ); }
    s32 ForwardMessage( const WindowMessage& message ) override { return mControl.mHost.ForwardMessage( message ); }
    bool IsLoaderLoaded() override { return mControl.mHost.mLoaderModule != _null; }
    bool CheckDownload() override { return !mControl.mHost.IsShutdownPending() && mControl.mHost.CheckDownload(); }
    void StartLoader() override { mControl.mHost.StartLoader( 1 ); }
    void Tick() override { mControl.mHost.Tick(); }
    void GetPageURL( wchar_t* buffer, u32 size ) override { mControl.GetPageURL( buffer, size ); }
    void CallPageScript( const wchar_t* name, ScriptCallArgs* args ) override { mControl.CallPageScript( name, args ); }
    LRESULT CallPreviousWindowProc( HWND window, u32 message, WPARAM wParam, LPARAM lParam ) override
    {
        return PassToPreviousWindowProc( window, &ZentuviaOCXCtrl::SubclassWindowProc,
                                         reinterpret_cast<LONG_PTR>( &mControl ), mControl.mOldWndProc,
                                         mControl.mOldUserData, message, wParam, lParam );
    }

private:
    ZentuviaOCXCtrl& mControl;
};
} // namespace

IMPLEMENT_DYNCREATE( ZentuviaOCXCtrl, COleControl )

// {5DDDD3EF-0FF2-4927-8333-3B7A664BAD74}, the coclass of the type library.
IMPLEMENT_OLECREATE_EX( ZentuviaOCXCtrl, L"ZENTUVIAOCX.ZentuviaOCXCtrl.1", 0x5DDDD3EF, 0x0FF2, 0x4927, 0x83, 0x33, 0x3B,
                        0x7A, 0x66, 0x4B, 0xAD, 0x74 )

BEGIN_MESSAGE_MAP( ZentuviaOCXCtrl, COleControl )
    ON_OLEVERB( AFX_IDS_VERB_PROPERTIES, OnProperties )
    ON_WM_CREATE()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

BEGIN_DISPATCH_MAP( ZentuviaOCXCtrl, COleControl )
END_DISPATCH_MAP()

BEGIN_EVENT_MAP( ZentuviaOCXCtrl, COleControl )
END_EVENT_MAP()

BEGIN_INTERFACE_MAP( ZentuviaOCXCtrl, COleControl )
    INTERFACE_PART( ZentuviaOCXCtrl, IID_IObjectSafety, ObjSafe )
END_INTERFACE_MAP()

BOOL ZentuviaOCXCtrl::ZentuviaOCXCtrlFactory::UpdateRegistry( BOOL bRegister )
{
    if( bRegister )
        return AfxOleRegisterControlClass( AfxGetInstanceHandle(), m_clsid, m_lpszProgID, IDS_ZENTUVIAOCX,
                                           IDB_ZENTUVIAOCX, afxRegApartmentThreading, kMiscStatus, kZentuviaOCXLibId,
                                           kZentuviaOCXLibMajor, kZentuviaOCXLibMinor );
    return AfxOleUnregisterClass( m_clsid, m_lpszProgID );
}

ZentuviaOCXCtrl::ZentuviaOCXCtrl()
{
    InitializeIIDs( &kDZentuviaOCXId, &kDZentuviaOCXEventsId );
    mSubclassedWindow = _null;
    mOldWndProc = 0;
    mOldUserData = 0;
    mHost.mMessage = GetAlreadyRunningMessage( GetSystemLanguage() );
}

ZentuviaOCXCtrl::~ZentuviaOCXCtrl()
{
    if( mSubclassedWindow != _null )
    {
        SetWindowLongPtrW( mSubclassedWindow, GWLP_WNDPROC, mOldWndProc );
        SetWindowLongPtrW( mSubclassedWindow, GWLP_USERDATA, mOldUserData );
    }
}

int ZentuviaOCXCtrl::OnCreate( LPCREATESTRUCT createStruct )
{
    if( COleControl::OnCreate( createStruct ) == -1 )
        return -1;
    // The page's "pluginok" and the game's create may close the control and
    // let it go: it lives, and its host's shutdown waits, until this returns.
    ReferenceGuard guard( this );
    LoaderHost::CallScope call( mHost );

    HWND window = FindDrawingWindow( *this );
    // Subclassing, attaching and the announcement all need that window.
    if( window == _null )
        return 0;

    // Subclassed before the host attaches: attaching calls the page's
    // "pluginok" by sending the call-script message to this window.
    mSubclassedWindow = window;
    SubclassWindow( window, &SubclassWindowProc, reinterpret_cast<LONG_PTR>( this ), mOldWndProc, mOldUserData );
    if( !mPostedCallFilter )
        mPostedCallFilter.Reset(
            SetWindowsHookExW( WH_GETMESSAGE, &DropPostedPrivateCalls, _null, GetCurrentThreadId() ) );
    if( mHost.AttachWindow( window ) != 0 )
        mHost.StartLoader( 1 );
    // Closed meanwhile (its window is gone with it): the control neither
    // announces itself nor comes up again.
    if( mHost.IsShutdownPending() )
        return -1;
    SendMessageW( GetTopAncestor( window ), WM_PLUGIN_CREATED, 0, 0 );
    OnActivateInPlace( TRUE, _null );
    SetFocus( window );
    return 0;
}

void ZentuviaOCXCtrl::OnDestroy()
{
    COleControl::OnDestroy();
    mHost.Shutdown();
}

void ZentuviaOCXCtrl::OnClose( DWORD dwSaveOption )
{
    // Asked for first, so that the game gets none of the messages of the
    // window's end; carried out after the framework's close, when the
    // outermost call returns.
    LoaderHost::CallScope call( mHost );
    mHost.Shutdown();
    COleControl::OnClose( dwSaveOption );
}

BOOL ZentuviaOCXCtrl::PreTranslateMessage( MSG* pMsg )
{
    if( pMsg != _null && IsBackspaceOrTab( pMsg->message, pMsg->wParam ) )
    {
        // The game may have the page close the control from inside the key.
        ReferenceGuard guard( this );
        LoaderHost::CallScope call( mHost );
        WindowMessage message = { pMsg->message, pMsg->wParam, pMsg->lParam };
        if( mHost.ForwardMessage( message ) != 0 )
            return TRUE;
    }
    return COleControl::PreTranslateMessage( pMsg );
}

LRESULT CALLBACK ZentuviaOCXCtrl::SubclassWindowProc( HWND window, UINT message, WPARAM wParam, LPARAM lParam )
{
    auto* control = reinterpret_cast<ZentuviaOCXCtrl*>( GetWindowLongPtrW( window, GWLP_USERDATA ) );
    if( control == _null )
        return DefWindowProcW( window, message, wParam, lParam );
    // A page may close the control and let it go from inside a page function
    // that the message calls, directly or through the game: the control stays
    // alive until the message is answered, and its host's shutdown waits for
    // the outermost call. The guard holds across a C++ exception, which must
    // not unwind through the system's frames, and across a processor fault,
    // which the platform would otherwise end above this frame without giving
    // the reference back; either answers 0.
    ReferenceGuard guard( control );
    LRESULT answer = 0;
    ExceptionBarrier(
        [&]
        {
            LoaderHost::CallScope call( control->mHost );
            auto handle = [&]
            {
                ControlTarget target( *control );
                answer = HandleControlMessage( target, window, message, wParam, lParam );
            };
            if( !RunInsideFaultBarrier( handle ) )
                answer = 0;
            return S_OK;
        } );
    return answer;
}

void ZentuviaOCXCtrl::GetPageURL( wchar_t* buffer, u32 size )
{
    if( GetSender() == Sender::kThisThread )
        CopyPageURL( GetClientSite(), buffer, size );
    else
        CopyPageURLForSender( GetClientSite(), buffer, size );
}

void ZentuviaOCXCtrl::CallPageScript( const wchar_t* name, ScriptCallArgs* args )
{
    if( GetSender() == Sender::kThisThread )
        ::CallPageScript( GetClientSite(), name, args );
    else
        CallPageScriptForSender( GetClientSite(), name, args );
}

void ZentuviaOCXCtrl::DoPropExchange( CPropExchange* pPX )
{
    ExchangeVersion( pPX, MAKELONG( 0, 1 ), TRUE );
    COleControl::DoPropExchange( pPX );

    // The page's parameters are taken once per life of the host, whatever
    // the direction of this exchange; a shutdown clears mInstance again.
    if( mHost.mInstance != _null )
        return;
    mHost.mInstance = AfxGetInstanceHandle();

    PageParameters parameters;
    parameters.mLibUrl = ExchangeText( pPX, L"liburl" );
    parameters.mLibMD5 = ExchangeText( pPX, L"libmd5" );
    parameters.mExeUrl = ExchangeText( pPX, L"exeurl" );
    parameters.mExeMD5 = ExchangeText( pPX, L"exemd5" );
    bool launcherMode = ChooseLauncherMode( parameters.mExeUrl, &IsLauncherInstalled );
    if( launcherMode )
        parameters.mExeName = ExchangeText( pPX, L"exename" );
    parameters.mGame = ExchangeText( pPX, L"game" );
    parameters.mApp = ExchangeText( pPX, L"app" );
    long size = PageParameters::kDefaultSize;
    PX_Long( pPX, L"size", size );
    parameters.mSize = static_cast<s32>( size );
    for( u32 i = 0; i < PageParameters::kParamCount; ++i )
        parameters.mParams[i] = ExchangeText( pPX, kPageParamNames[i] );

    ApplyPageParameters( parameters, launcherMode, mHost );
}

UINT ZentuviaOCXCtrl::GetTypeInfoCount()
{
    return 1;
}

HRESULT ZentuviaOCXCtrl::GetTypeLib( LCID lcid, LPTYPELIB* ppTypeLib )
{
    return LoadRegTypeLib( kZentuviaOCXLibId, kZentuviaOCXLibMajor, kZentuviaOCXLibMinor, lcid, ppTypeLib );
}

CTypeLibCache* ZentuviaOCXCtrl::GetTypeLibCache()
{
    AFX_MANAGE_STATE( AfxGetStaticModuleState() );
    return AfxGetTypeLibCache( &kZentuviaOCXLibId );
}

LPCLSID ZentuviaOCXCtrl::GetPropPageIDs( ULONG& cPropPages )
{
    static CLSID pages[1];
    static bool filled = false;
    if( !filled )
    {
        pages[0] = ZentuviaOCXPropPage::guid;
        filled = true;
    }
    cPropPages = 1;
    return pages;
}

UINT ZentuviaOCXCtrl::GetUserTypeNameID()
{
    return IDS_ZENTUVIAOCX;
}

DWORD ZentuviaOCXCtrl::GetMiscStatus()
{
    return kMiscStatus;
}

STDMETHODIMP ZentuviaOCXCtrl::GetClassID( CLSID* clsid )
{
    if( clsid == _null )
        return E_POINTER;
    *clsid = guid;
    return S_OK;
}

IMPLEMENT_INTERFACE_PART_IUNKNOWN( ZentuviaOCXCtrl, ObjSafe )

STDMETHODIMP ZentuviaOCXCtrl::XObjSafe::GetInterfaceSafetyOptions( REFIID iid, DWORD* supported, DWORD* enabled )
{
    METHOD_PROLOGUE( ZentuviaOCXCtrl, ObjSafe )
    AFX_MANAGE_STATE( AfxGetStaticModuleState() );
    if( supported == _null || enabled == _null )
        return E_POINTER;
    ComPtr<IUnknown> unknown;
    HRESULT result = pThis->ExternalQueryInterface( &iid, unknown.ReceiveVoid() );
    *enabled = kSafetyOptions;
    *supported = kSafetyOptions;
    return result;
}

STDMETHODIMP ZentuviaOCXCtrl::XObjSafe::SetInterfaceSafetyOptions( REFIID iid, DWORD mask, DWORD enabled )
{
    METHOD_PROLOGUE( ZentuviaOCXCtrl, ObjSafe )
    AFX_MANAGE_STATE( AfxGetStaticModuleState() );
    ComPtr<IUnknown> unknown;
    if( FAILED( pThis->ExternalQueryInterface( &iid, unknown.ReceiveVoid() ) ) )
        return E_NOINTERFACE;
    if( ( mask & ~kSafetyOptions ) != 0 )
        return E_FAIL;
    // Both options stay on: asking to turn one off is refused.
    if( ( mask & ( enabled & kSafetyOptions ) ) != mask )
        return E_FAIL;
    return S_OK;
}

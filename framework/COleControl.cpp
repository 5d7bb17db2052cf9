#include "framework/COleControl.h"

#include "Platform/UniqueHandle.h"
#include "framework/COleControlModule.h"
#include "framework/ExceptionBarrier.h"
#include "framework/ReferenceGuard.h"
#include "framework/Registration.h"

namespace
{
const wchar_t kWindowClass[] = L"ControlFrameworkWindow";
bool sWindowClassRegistered = false;

// Default extent: 200 by 100 pixels at 96 dots per inch, in HIMETRIC.
const long kDefaultExtentX = 5292;
const long kDefaultExtentY = 2646;
} // namespace

void AfxUnregisterControlWindowClass()
{
    if( sWindowClassRegistered )
    {
        UnregisterClassW( kWindowClass, AfxGetInstanceHandle() );
        sWindowClassRegistered = false;
    }
}

COleControl::COleControl()
    : m_hWnd( _null ), mViewAdviseAspects( 0 ), mViewAdviseFlags( 0 ), mInPlaceActive( FALSE ), mUIActive( FALSE ),
      mModified( FALSE ), mExtentX( kDefaultExtentX ), mExtentY( kDefaultExtentY ), mPosition(), mPrimaryIID( _null ),
      mEventsIID( _null ), mVersionLoaded( 0 )
{
    AfxOleLockApp();
}

COleControl::~COleControl()
{
    if( m_hWnd != _null )
    {
        // The derived part is gone: the window must not reach it any more.
        HWND window = m_hWnd;
        SetWindowLongPtrW( window, 0, 0 );
        m_hWnd = _null;
        DestroyWindow( window );
    }
    mInPlaceDocument.Reset();
    mInPlaceFrame.Reset();
    mInPlaceSite.Reset();
    mViewAdviseSink.Reset();
    mOleAdviseHolder.Reset();
    mClientSite.Reset();
    AfxOleUnlockApp();
}

BEGIN_INTERFACE_MAP( COleControl, CCmdTarget )
    INTERFACE_BASE( COleControl, IID_IUnknown, IOleObject )
    INTERFACE_BASE( COleControl, IID_IOleObject, IOleObject )
    INTERFACE_BASE( COleControl, IID_IOleWindow, IOleInPlaceObject )
    INTERFACE_BASE( COleControl, IID_IOleInPlaceObject, IOleInPlaceObject )
    INTERFACE_BASE( COleControl, IID_IOleInPlaceActiveObject, IOleInPlaceActiveObject )
    INTERFACE_BASE( COleControl, IID_IOleControl, IOleControl )
    INTERFACE_BASE( COleControl, IID_IPersist, IPersistStreamInit )
    INTERFACE_BASE( COleControl, IID_IPersistStreamInit, IPersistStreamInit )
    INTERFACE_BASE( COleControl, IID_IPersistPropertyBag, IPersistPropertyBag )
    INTERFACE_BASE( COleControl, IID_IViewObject, IViewObject2 )
    INTERFACE_BASE( COleControl, IID_IViewObject2, IViewObject2 )
    INTERFACE_BASE( COleControl, IID_IDispatch, IDispatch )
    INTERFACE_BASE( COleControl, IID_IProvideClassInfo, IProvideClassInfo )
    INTERFACE_BASE( COleControl, IID_ISpecifyPropertyPages, ISpecifyPropertyPages )
    INTERFACE_BASE( COleControl, IID_IConnectionPointContainer, IConnectionPointContainer )
END_INTERFACE_MAP()

BEGIN_MESSAGE_MAP( COleControl, CCmdTarget )
END_MESSAGE_MAP()

const DispatchMap* COleControl::GetThisDispatchMap()
{
    static const DispatchMap map = { _null };
    return &map;
}

const DispatchMap* COleControl::GetDispatchMap() const
{
    return GetThisDispatchMap();
}

const EventMap* COleControl::GetThisEventMap()
{
    static const EventMap map = { _null };
    return &map;
}

const EventMap* COleControl::GetEventMap() const
{
    return GetThisEventMap();
}

IUnknown* COleControl::InternalGetInterface( REFIID iid )
{
    if( mPrimaryIID != _null && IsEqualIID( iid, *mPrimaryIID ) )
        return static_cast<IDispatch*>( this );
    return CCmdTarget::InternalGetInterface( iid );
}

// --- Overridables.

void COleControl::OnDraw( HDC, const RECT&, const RECT& ) {}

void COleControl::DoPropExchange( CPropExchange* pPX )
{
    PX_Long( pPX, L"_ExtentX", mExtentX );
    PX_Long( pPX, L"_ExtentY", mExtentY );
}

void COleControl::OnClose( DWORD dwSaveOption )
{
    if( ( dwSaveOption == OLECLOSE_SAVEIFDIRTY || dwSaveOption == OLECLOSE_PROMPTSAVE ) && mModified && mClientSite )
        mClientSite->SaveObject();
    InPlaceDeactivate();
    if( mOleAdviseHolder )
        mOleAdviseHolder->SendOnClose();
}

BOOL COleControl::PreTranslateMessage( MSG* )
{
    return FALSE;
}

DWORD COleControl::GetMiscStatus()
{
    return 0;
}

UINT COleControl::GetUserTypeNameID()
{
    return 0;
}

LPCLSID COleControl::GetPropPageIDs( ULONG& cPropPages )
{
    cPropPages = 0;
    return _null;
}

UINT COleControl::GetTypeInfoCount()
{
    return 0;
}

HRESULT COleControl::GetTypeLib( LCID, LPTYPELIB* ppTypeLib )
{
    if( ppTypeLib != _null )
        *ppTypeLib = _null;
    return TYPE_E_CANTLOADLIBRARY;
}

CTypeLibCache* COleControl::GetTypeLibCache()
{
    return _null;
}

// --- Services.

void COleControl::InitializeIIDs( const IID* piidPrimary, const IID* piidEvents )
{
    mPrimaryIID = piidPrimary;
    mEventsIID = piidEvents;
}

BOOL COleControl::ExchangeVersion( CPropExchange* pPX, DWORD dwVersionDefault, BOOL bConvert )
{
    return pPX != _null && pPX->ExchangeVersion( mVersionLoaded, dwVersionDefault, bConvert );
}

HRESULT COleControl::OnActivateInPlace( BOOL bUIActivate, LPMSG )
{
    if( !mInPlaceActive )
    {
        HRESULT result = ActivateInPlace();
        if( FAILED( result ) )
            return result;
    }
    // A close from inside the activation let the site go: nothing is left to make UI-active.
    if( bUIActivate && !mUIActive && mInPlaceSite )
        return ActivateUI();
    return S_OK;
}

HRESULT COleControl::ActivateInPlace()
{
    if( !mClientSite )
        return E_UNEXPECTED;
    ComPtr<IOleInPlaceSite> site;
    HRESULT result = mClientSite.As( IID_IOleInPlaceSite, &site );
    if( FAILED( result ) || !site )
        return FAILED( result ) ? result : E_NOINTERFACE;
    if( site->CanInPlaceActivate() != S_OK )
        return E_FAIL;
    mInPlaceSite = site;
    // Set before the window exists, so that a call from OnCreate only adds UI activation.
    mInPlaceActive = TRUE;
    result = site->OnInPlaceActivate();
    if( FAILED( result ) )
    {
        // The site refused: it is not told of a deactivation.
        mInPlaceActive = FALSE;
        mInPlaceSite.Reset();
        return result;
    }
    return ShowInSiteWindow( site.Get() );
}

HRESULT COleControl::ShowInSiteWindow( IOleInPlaceSite* site )
{
    HWND parent = _null;
    RECT posRect = {}, clipRect = {};
    OLEINPLACEFRAMEINFO frameInfo = {};
    frameInfo.cb = sizeof frameInfo;
    HRESULT result = site->GetWindow( &parent );
    if( FAILED( result ) )
    {
        InPlaceDeactivate();
        return result;
    }
    if( FAILED( site->GetWindowContext( mInPlaceFrame.Receive(), mInPlaceDocument.Receive(), &posRect, &clipRect,
                                        &frameInfo ) ) )
    {
        // What a failed call left in the out-parameters is not ours to release.
        mInPlaceFrame.Detach();
        mInPlaceDocument.Detach();
    }
    if( m_hWnd == _null )
    {
        if( !CreateControlWindow( parent, posRect, clipRect ) )
        {
            result = LastErrorResult();
            InPlaceDeactivate();
            return result;
        }
    }
    else
    {
        SetParent( m_hWnd, parent );
        SetObjectRects( &posRect, &clipRect );
    }
    if( m_hWnd != _null )
        ShowWindow( m_hWnd, SW_SHOWNA );
    return S_OK;
}

HRESULT COleControl::ActivateUI()
{
    mUIActive = TRUE;
    HRESULT result = mInPlaceSite->OnUIActivate();
    if( FAILED( result ) )
    {
        mUIActive = FALSE;
        return result;
    }
    // The control has no toolbars: it asks the frame and the document for
    // no border space. Their answer is not looked at: a frame that has no
    // border space to manage answers E_NOTIMPL, and refusing nothing to a
    // control that wants nothing must not keep it from being UI-active.
    IOleInPlaceActiveObject* active = this;
    if( mInPlaceFrame )
    {
        mInPlaceFrame->SetActiveObject( active, _null );
        mInPlaceFrame->SetBorderSpace( _null );
    }
    if( mInPlaceDocument )
    {
        mInPlaceDocument->SetActiveObject( active, _null );
        mInPlaceDocument->SetBorderSpace( _null );
    }
    if( m_hWnd != _null && GetFocus() != m_hWnd && !IsChild( m_hWnd, GetFocus() ) )
        SetFocus( m_hWnd );
    return S_OK;
}

HDC COleControl::GetDC( LPCRECT rect, DWORD flags )
{
    if( m_hWnd == _null )
        return _null;
    HDC dc = ::GetDC( m_hWnd );
    if( dc == _null )
        return _null;
    if( rect != _null )
        IntersectClipRect( dc, rect->left, rect->top, rect->right, rect->bottom );
    if( flags & OLEDC_PAINTBKGND )
        SendMessageW( m_hWnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>( dc ), 0 );
    return dc;
}

BOOL COleControl::ReleaseDC( HDC dc )
{
    return m_hWnd != _null && dc != _null && ::ReleaseDC( m_hWnd, dc ) != 0;
}

BOOL COleControl::OnProperties( LPMSG, HWND hWndParent, LPCRECT )
{
    ULONG count = 0;
    LPCLSID pages = GetPropPageIDs( count );
    if( count == 0 || pages == _null )
        return FALSE;
    IUnknown* self = GetInterface( IID_IUnknown );
    std::wstring caption = AfxLoadString( GetUserTypeNameID() );
    HRESULT result = OleCreatePropertyFrame( hWndParent, 0, 0, caption.c_str(), 1, &self, count,
                                             const_cast<LPCLSID>( pages ), GetUserDefaultLCID(), 0, _null );
    return SUCCEEDED( result );
}

int COleControl::OnCreate( LPCREATESTRUCT )
{
    return 0;
}

void COleControl::OnDestroy() {}

// --- The window.

LRESULT CALLBACK COleControl::ControlWindowProc( HWND window, UINT message, WPARAM wParam, LPARAM lParam )
{
    if( message == WM_NCCREATE )
    {
        COleControl* created = static_cast<COleControl*>( reinterpret_cast<CREATESTRUCTW*>( lParam )->lpCreateParams );
        SetWindowLongPtrW( window, 0, reinterpret_cast<LONG_PTR>( created ) );
        if( created != _null )
            created->m_hWnd = window;
    }
    COleControl* control = reinterpret_cast<COleControl*>( GetWindowLongPtrW( window, 0 ) );
    if( control == _null )
        return DefWindowProcW( window, message, wParam, lParam );
    if( message == WM_NCDESTROY )
    {
        SetWindowLongPtrW( window, 0, 0 );
        if( control->m_hWnd == window )
            control->m_hWnd = _null;
        return DefWindowProcW( window, message, wParam, lParam );
    }
    // A handler's exception must not unwind through the system's frames: the
    // message then answers 0, and WM_CREATE -1, so that no window is made.
    LRESULT answer = 0;
    HRESULT result = ExceptionBarrier(
        [&]
        {
            answer = control->WindowProc( message, wParam, lParam );
            return S_OK;
        } );
    if( FAILED( result ) )
        answer = message == WM_CREATE ? -1 : 0;
    return answer;
}

LRESULT COleControl::WindowProc( UINT message, WPARAM wParam, LPARAM lParam )
{
    HWND window = m_hWnd;
    const MessageMapEntry* entry = FindMessageEntry( message );
    if( entry != _null )
        return entry->mOnMessage( this, wParam, lParam );
    if( message == WM_PAINT )
    {
        PaintDc paint( window );
        RECT bounds;
        GetClientRect( window, &bounds );
        if( paint.IsValid() )
            OnDraw( paint.Get(), bounds, paint.GetPaintRect() );
        return 0;
    }
    return DefWindowProcW( window, message, wParam, lParam );
}

BOOL COleControl::CreateControlWindow( HWND parent, const RECT& posRect, const RECT& )
{
    if( !sWindowClassRegistered )
    {
        WNDCLASSEXW windowClass = {};
        windowClass.cbSize = sizeof windowClass;
        windowClass.style = CS_DBLCLKS;
        windowClass.lpfnWndProc = &COleControl::ControlWindowProc;
        windowClass.cbWndExtra = sizeof( LONG_PTR );
        windowClass.hInstance = AfxGetInstanceHandle();
        windowClass.hCursor = LoadCursorW( _null, reinterpret_cast<LPCWSTR>( IDC_ARROW ) );
        windowClass.lpszClassName = kWindowClass;
        if( !RegisterClassExW( &windowClass ) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS )
            return FALSE;
        sWindowClassRegistered = true;
    }
    mPosition = posRect;
    HWND window = CreateWindowExW( 0, kWindowClass, L"", WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, posRect.left,
                                   posRect.top, posRect.right - posRect.left, posRect.bottom - posRect.top, parent,
                                   _null, AfxGetInstanceHandle(), this );
    // The creation fails when the control's own handling of it refused or
    // let the window go (a container that closed the control meanwhile). A
    // nested activation from inside it may have made the control a window of
    // its own, which m_hWnd then names: it is live and points at the control,
    // so it is kept, and the destroyed one has cleared m_hWnd already.
    if( window == _null )
    {
        if( m_hWnd != _null && !IsWindow( m_hWnd ) )
            m_hWnd = _null;
        return m_hWnd != _null;
    }
    return TRUE;
}

void COleControl::DestroyControlWindow()
{
    if( m_hWnd != _null )
        DestroyWindow( m_hWnd );
    m_hWnd = _null;
}

HRESULT COleControl::GetTypeInfoOfGuid( LCID lcid, REFGUID guid, ITypeInfo** typeInfo )
{
    if( typeInfo == _null )
        return E_POINTER;
    *typeInfo = _null;
    CTypeLibCache* cache = GetTypeLibCache();
    if( cache != _null )
    {
        if( cache->GetTypeLib() == _null )
        {
            ComPtr<ITypeLib> typeLib;
            HRESULT result = GetTypeLib( lcid, typeLib.Receive() );
            if( FAILED( result ) )
                return result;
            cache->SetTypeLib( typeLib.Detach() );
        }
        return cache->GetTypeInfoOfGuid( guid, typeInfo );
    }
    ComPtr<ITypeLib> typeLib;
    HRESULT result = GetTypeLib( lcid, typeLib.Receive() );
    if( FAILED( result ) || !typeLib )
        return FAILED( result ) ? result : TYPE_E_CANTLOADLIBRARY;
    return typeLib->GetTypeInfoOfGuid( guid, typeInfo );
}

HRESULT COleControl::SaveProperties( CPropExchange& exchange, BOOL clearDirty )
{
    HRESULT result = Exchange( exchange );
    if( SUCCEEDED( result ) && clearDirty )
        mModified = FALSE;
    return result;
}

HRESULT COleControl::Exchange( CPropExchange& exchange )
{
    if( FAILED( exchange.GetStatus() ) )
        return exchange.GetStatus();
    return ExceptionBarrier(
        [&]
        {
            DoPropExchange( &exchange );
            return exchange.Finish();
        } );
}

// --- IUnknown.

IMPLEMENT_TARGET_IUNKNOWN( COleControl )

// --- IOleObject.

STDMETHODIMP COleControl::SetClientSite( IOleClientSite* site )
{
    mClientSite = ComPtr<IOleClientSite>( site );
    return S_OK;
}

STDMETHODIMP COleControl::GetClientSite( IOleClientSite** site )
{
    return mClientSite.CopyTo( site );
}

STDMETHODIMP COleControl::SetHostNames( LPCOLESTR, LPCOLESTR )
{
    return S_OK;
}

STDMETHODIMP COleControl::Close( DWORD dwSaveOption )
{
    ReferenceGuard guard( this );
    return ExceptionBarrier(
        [&]
        {
            OnClose( dwSaveOption );
            return S_OK;
        } );
}

STDMETHODIMP COleControl::SetMoniker( DWORD, IMoniker* )
{
    return E_NOTIMPL;
}

STDMETHODIMP COleControl::GetMoniker( DWORD, DWORD, IMoniker** moniker )
{
    if( moniker != _null )
        *moniker = _null;
    return E_NOTIMPL;
}

STDMETHODIMP COleControl::InitFromData( IDataObject*, BOOL, DWORD )
{
    return E_NOTIMPL;
}

STDMETHODIMP COleControl::GetClipboardData( DWORD, IDataObject** data )
{
    if( data != _null )
        *data = _null;
    return E_NOTIMPL;
}

STDMETHODIMP COleControl::DoVerb( LONG verb, LPMSG msg, IOleClientSite*, LONG, HWND parent, LPCRECT posRect )
{
    ReferenceGuard guard( this );
    return ExceptionBarrier( [&] { return RunVerb( verb, msg, parent, posRect ); } );
}

HRESULT COleControl::RunVerb( LONG verb, LPMSG msg, HWND parent, LPCRECT posRect )
{
    switch( verb )
    {
        case OLEIVERB_PRIMARY:
        case OLEIVERB_SHOW:
        case OLEIVERB_UIACTIVATE:
            return OnActivateInPlace( TRUE, msg );
        case OLEIVERB_INPLACEACTIVATE:
            return OnActivateInPlace( FALSE, msg );
        case OLEIVERB_HIDE:
            UIDeactivate();
            if( m_hWnd != _null )
                ShowWindow( m_hWnd, SW_HIDE );
            return S_OK;
        case OLEIVERB_PROPERTIES:
            return OnProperties( msg, parent, posRect ) ? S_OK : E_FAIL;
        default:
            break;
    }
    if( verb > 0 )
    {
        const MessageMapEntry* entry = FindVerbEntry( verb );
        if( entry != _null )
            return entry->mOnVerb( this, msg, parent, posRect ) ? S_OK : E_FAIL;
        // An unknown positive verb runs the primary verb, as OLE asks.
        HRESULT result = OnActivateInPlace( TRUE, msg );
        return FAILED( result ) ? result : OLEOBJ_S_INVALIDVERB;
    }
    return E_NOTIMPL;
}

STDMETHODIMP COleControl::EnumVerbs( IEnumOLEVERB** enumVerbs )
{
    CLSID clsid;
    HRESULT result = GetClassID( &clsid );
    if( FAILED( result ) )
        return result;
    return OleRegEnumVerbs( clsid, enumVerbs );
}

STDMETHODIMP COleControl::Update()
{
    return S_OK;
}

STDMETHODIMP COleControl::IsUpToDate()
{
    return S_OK;
}

STDMETHODIMP COleControl::GetUserClassID( CLSID* clsid )
{
    if( clsid == _null )
        return E_POINTER;
    return GetClassID( clsid );
}

STDMETHODIMP COleControl::GetUserType( DWORD formOfType, LPOLESTR* userType )
{
    if( userType == _null )
        return E_POINTER;
    *userType = _null;
    return ExceptionBarrier(
        [&]
        {
            UINT id = GetUserTypeNameID();
            std::wstring text = id != 0 ? AfxLoadString( id ) : std::wstring();
            if( !text.empty() )
            {
                *userType = AfxAllocTaskString( text );
                return *userType != _null ? S_OK : E_OUTOFMEMORY;
            }
            CLSID clsid;
            HRESULT result = GetClassID( &clsid );
            return FAILED( result ) ? result : OleRegGetUserType( clsid, formOfType, userType );
        } );
}

STDMETHODIMP COleControl::SetExtent( DWORD drawAspect, SIZEL* size )
{
    if( size == _null )
        return E_POINTER;
    if( drawAspect != DVASPECT_CONTENT )
        return DV_E_DVASPECT;
    mExtentX = size->cx;
    mExtentY = size->cy;
    mModified = TRUE;
    return S_OK;
}

STDMETHODIMP COleControl::GetExtent( DWORD drawAspect, SIZEL* size )
{
    if( size == _null )
        return E_POINTER;
    if( drawAspect != DVASPECT_CONTENT )
        return DV_E_DVASPECT;
    size->cx = mExtentX;
    size->cy = mExtentY;
    return S_OK;
}

STDMETHODIMP COleControl::Advise( IAdviseSink* sink, DWORD* connection )
{
    if( connection == _null )
        return E_POINTER;
    *connection = 0;
    if( !mOleAdviseHolder )
    {
        HRESULT result = CreateOleAdviseHolder( mOleAdviseHolder.Receive() );
        if( FAILED( result ) )
        {
            mOleAdviseHolder.Detach();
            return result;
        }
    }
    return mOleAdviseHolder->Advise( sink, connection );
}

STDMETHODIMP COleControl::Unadvise( DWORD connection )
{
    if( !mOleAdviseHolder )
        return OLE_E_NOCONNECTION;
    return mOleAdviseHolder->Unadvise( connection );
}

STDMETHODIMP COleControl::EnumAdvise( IEnumSTATDATA** enumAdvise )
{
    if( enumAdvise == _null )
        return E_POINTER;
    *enumAdvise = _null;
    if( !mOleAdviseHolder )
        return E_FAIL;
    return mOleAdviseHolder->EnumAdvise( enumAdvise );
}

STDMETHODIMP COleControl::GetMiscStatus( DWORD aspect, DWORD* status )
{
    if( status == _null )
        return E_POINTER;
    *status = aspect == DVASPECT_CONTENT ? GetMiscStatus() : 0;
    return S_OK;
}

STDMETHODIMP COleControl::SetColorScheme( LOGPALETTE* )
{
    return E_NOTIMPL;
}

// --- IOleWindow, IOleInPlaceObject, IOleInPlaceActiveObject.

STDMETHODIMP COleControl::GetWindow( HWND* window )
{
    if( window == _null )
        return E_POINTER;
    *window = m_hWnd;
    return m_hWnd != _null ? S_OK : E_FAIL;
}

STDMETHODIMP COleControl::ContextSensitiveHelp( BOOL )
{
    return E_NOTIMPL;
}

STDMETHODIMP COleControl::InPlaceDeactivate()
{
    if( !mInPlaceActive )
        return S_OK;
    ReferenceGuard guard( this );
    UIDeactivate();
    mInPlaceActive = FALSE;
    DestroyControlWindow();
    mInPlaceDocument.Reset();
    mInPlaceFrame.Reset();
    // Taken out first: the site may call back into the control.
    ComPtr<IOleInPlaceSite> site( std::move( mInPlaceSite ) );
    if( site )
        site->OnInPlaceDeactivate();
    return S_OK;
}

STDMETHODIMP COleControl::UIDeactivate()
{
    if( !mUIActive )
        return S_OK;
    mUIActive = FALSE;
    if( mInPlaceDocument )
        mInPlaceDocument->SetActiveObject( _null, _null );
    if( mInPlaceFrame )
        mInPlaceFrame->SetActiveObject( _null, _null );
    if( mInPlaceSite )
        mInPlaceSite->OnUIDeactivate( FALSE );
    return S_OK;
}

STDMETHODIMP COleControl::SetObjectRects( LPCRECT posRect, LPCRECT )
{
    if( posRect == _null )
        return E_POINTER;
    mPosition = *posRect;
    if( m_hWnd != _null )
        MoveWindow( m_hWnd, posRect->left, posRect->top, posRect->right - posRect->left, posRect->bottom - posRect->top,
                    TRUE );
    return S_OK;
}

STDMETHODIMP COleControl::ReactivateAndUndo()
{
    return E_NOTIMPL;
}

STDMETHODIMP COleControl::TranslateAccelerator( LPMSG msg )
{
    if( msg == _null )
        return E_POINTER;
    return ExceptionBarrier( [&] { return PreTranslateMessage( msg ) ? S_OK : S_FALSE; } );
}

STDMETHODIMP COleControl::OnFrameWindowActivate( BOOL )
{
    return S_OK;
}

STDMETHODIMP COleControl::OnDocWindowActivate( BOOL )
{
    return S_OK;
}

STDMETHODIMP COleControl::ResizeBorder( LPCRECT, IOleInPlaceUIWindow*, BOOL )
{
    return S_OK;
}

STDMETHODIMP COleControl::EnableModeless( BOOL )
{
    return S_OK;
}

// --- IOleControl.

STDMETHODIMP COleControl::GetControlInfo( CONTROLINFO* info )
{
    if( info == _null )
        return E_POINTER;
    info->cb = sizeof *info;
    info->hAccel = _null;
    info->cAccel = 0;
    info->dwFlags = 0;
    return S_OK;
}

STDMETHODIMP COleControl::OnMnemonic( MSG* )
{
    return E_NOTIMPL;
}

STDMETHODIMP COleControl::OnAmbientPropertyChange( DISPID )
{
    return S_OK;
}

STDMETHODIMP COleControl::FreezeEvents( BOOL )
{
    return S_OK;
}

// --- IPersistPropertyBag, IPersistStreamInit.

STDMETHODIMP COleControl::InitNew()
{
    CPropExchange exchange;
    HRESULT result = Exchange( exchange );
    mModified = FALSE;
    return result;
}

STDMETHODIMP COleControl::Load( IPropertyBag* bag, IErrorLog* )
{
    if( bag == _null )
        return E_POINTER;
    CPropExchange exchange( bag, TRUE );
    HRESULT result = Exchange( exchange );
    mModified = FALSE;
    if( m_hWnd != _null )
        InvalidateRect( m_hWnd, _null, FALSE );
    return result;
}

STDMETHODIMP COleControl::Save( IPropertyBag* bag, BOOL clearDirty, BOOL )
{
    if( bag == _null )
        return E_POINTER;
    CPropExchange exchange( bag, FALSE );
    return SaveProperties( exchange, clearDirty );
}

STDMETHODIMP COleControl::IsDirty()
{
    return mModified ? S_OK : S_FALSE;
}

STDMETHODIMP COleControl::Load( IStream* stream )
{
    if( stream == _null )
        return E_POINTER;
    // Making the exchange reads the stream's block, which may run out of
    // memory as well.
    HRESULT result = ExceptionBarrier(
        [&]
        {
            CPropExchange exchange( stream, TRUE );
            return Exchange( exchange );
        } );
    if( SUCCEEDED( result ) )
        mModified = FALSE;
    if( m_hWnd != _null )
        InvalidateRect( m_hWnd, _null, FALSE );
    return result;
}

STDMETHODIMP COleControl::Save( IStream* stream, BOOL clearDirty )
{
    if( stream == _null )
        return E_POINTER;
    CPropExchange exchange( stream, FALSE );
    return SaveProperties( exchange, clearDirty );
}

STDMETHODIMP COleControl::GetSizeMax( ULARGE_INTEGER* size )
{
    if( size != _null )
        size->QuadPart = 0;
    return E_NOTIMPL;
}

// --- IViewObject2.

STDMETHODIMP COleControl::Draw( DWORD drawAspect, LONG, void*, DVTARGETDEVICE*, HDC, HDC drawDC, LPCRECTL bounds,
                                LPCRECTL, BOOL( STDMETHODCALLTYPE* )( ULONG_PTR ), ULONG_PTR )
{
    if( drawAspect != DVASPECT_CONTENT )
        return DV_E_DVASPECT;
    if( drawDC == _null || bounds == _null )
        return E_INVALIDARG;
    RECT rect = { bounds->left, bounds->top, bounds->right, bounds->bottom };
    return ExceptionBarrier(
        [&]
        {
            OnDraw( drawDC, rect, rect );
            return S_OK;
        } );
}

STDMETHODIMP COleControl::GetColorSet( DWORD, LONG, void*, DVTARGETDEVICE*, HDC, LOGPALETTE** colorSet )
{
    if( colorSet != _null )
        *colorSet = _null;
    return S_FALSE;
}

STDMETHODIMP COleControl::Freeze( DWORD, LONG, void*, DWORD* freeze )
{
    if( freeze != _null )
        *freeze = 0;
    return E_NOTIMPL;
}

STDMETHODIMP COleControl::Unfreeze( DWORD )
{
    return E_NOTIMPL;
}

STDMETHODIMP COleControl::SetAdvise( DWORD aspects, DWORD flags, IAdviseSink* sink )
{
    mViewAdviseSink = ComPtr<IAdviseSink>( sink );
    mViewAdviseAspects = aspects;
    mViewAdviseFlags = flags;
    return S_OK;
}

STDMETHODIMP COleControl::GetAdvise( DWORD* aspects, DWORD* flags, IAdviseSink** sink )
{
    if( aspects != _null )
        *aspects = mViewAdviseAspects;
    if( flags != _null )
        *flags = mViewAdviseFlags;
    if( sink != _null )
        mViewAdviseSink.CopyTo( sink );
    return S_OK;
}

STDMETHODIMP COleControl::GetExtent( DWORD drawAspect, LONG, DVTARGETDEVICE*, LPSIZEL size )
{
    return GetExtent( drawAspect, size );
}

// --- IDispatch.

STDMETHODIMP COleControl::GetTypeInfoCount( UINT* count )
{
    if( count == _null )
        return E_POINTER;
    *count = GetTypeInfoCount();
    return S_OK;
}

STDMETHODIMP COleControl::GetTypeInfo( UINT index, LCID lcid, ITypeInfo** typeInfo )
{
    if( typeInfo == _null )
        return E_POINTER;
    *typeInfo = _null;
    if( index != 0 || GetTypeInfoCount() == 0 )
        return DISP_E_BADINDEX;
    if( mPrimaryIID == _null )
        return TYPE_E_ELEMENTNOTFOUND;
    // The type library's cache is made on first use.
    return ExceptionBarrier( [&] { return GetTypeInfoOfGuid( lcid, *mPrimaryIID, typeInfo ); } );
}

STDMETHODIMP COleControl::GetIDsOfNames( REFIID iid, LPOLESTR* names, UINT count, LCID, DISPID* ids )
{
    if( !IsEqualIID( iid, IID_NULL ) )
        return DISP_E_UNKNOWNINTERFACE;
    if( count > 0 && ( names == _null || ids == _null ) )
        return E_POINTER;
    for( UINT index = 0; index < count; ++index )
        ids[index] = DISPID_UNKNOWN;
    return DISP_E_UNKNOWNNAME;
}

STDMETHODIMP COleControl::Invoke( DISPID, REFIID iid, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT* )
{
    if( !IsEqualIID( iid, IID_NULL ) )
        return DISP_E_UNKNOWNINTERFACE;
    return DISP_E_MEMBERNOTFOUND;
}

// --- IProvideClassInfo.

STDMETHODIMP COleControl::GetClassInfo( ITypeInfo** typeInfo )
{
    if( typeInfo == _null )
        return E_POINTER;
    *typeInfo = _null;
    CLSID clsid;
    HRESULT result = GetClassID( &clsid );
    if( FAILED( result ) )
        return result;
    return ExceptionBarrier( [&] { return GetTypeInfoOfGuid( GetUserDefaultLCID(), clsid, typeInfo ); } );
}

// --- ISpecifyPropertyPages.

STDMETHODIMP COleControl::GetPages( CAUUID* pages )
{
    if( pages == _null )
        return E_POINTER;
    pages->cElems = 0;
    pages->pElems = _null;
    ULONG count = 0;
    LPCLSID ids = GetPropPageIDs( count );
    if( count == 0 || ids == _null )
        return S_OK;
    pages->pElems = static_cast<GUID*>( CoTaskMemAlloc( count * sizeof( GUID ) ) );
    if( pages->pElems == _null )
        return E_OUTOFMEMORY;
    memcpy( pages->pElems, ids, count * sizeof( GUID ) );
    pages->cElems = count;
    return S_OK;
}

// --- IConnectionPointContainer.

STDMETHODIMP COleControl::EnumConnectionPoints( IEnumConnectionPoints** enumPoints )
{
    if( enumPoints != _null )
        *enumPoints = _null;
    return E_NOTIMPL;
}

STDMETHODIMP COleControl::FindConnectionPoint( REFIID, IConnectionPoint** point )
{
    if( point == _null )
        return E_POINTER;
    *point = _null;
    return CONNECT_E_NOCONNECTION;
}

#include "framework/COleControl.h"

#include "framework/COleControlModule.h"
#include "framework/Registration.h"

namespace
{
const wchar_t kWindowClass[] = L"ControlFrameworkWindow";
bool sWindowClassRegistered = false;

// Default extent: 200 by 100 pixels at 96 dots per inch, in HIMETRIC.
const long kDefaultExtentX = 5292;
const long kDefaultExtentY = 2646;

template <typename Interface>
void ReleaseAndClear( Interface*& pointer )
{
    if( pointer != nullptr )
    {
        Interface* held = pointer;
        pointer = nullptr;
        held->Release();
    }
}

// Keeps an object alive for the length of a call that may give away the
// container's last reference (Close, DoVerb).
class ReferenceGuard
{
public:
    explicit ReferenceGuard( CCmdTarget* target ) : mTarget( target ) { mTarget->ExternalAddRef(); }
    ~ReferenceGuard() { mTarget->ExternalRelease(); }
    ReferenceGuard( const ReferenceGuard& ) = delete;
    ReferenceGuard& operator=( const ReferenceGuard& ) = delete;

private:
    CCmdTarget* mTarget;
};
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
    : m_hWnd( nullptr ), m_pClientSite( nullptr ), m_pInPlaceSite( nullptr ), m_pInPlaceFrame( nullptr ),
      m_pInPlaceDoc( nullptr ), m_pOleAdviseHolder( nullptr ), m_pViewAdviseSink( nullptr ), m_dwViewAdviseAspects( 0 ),
      m_dwViewAdviseFlags( 0 ), m_bInPlaceActive( FALSE ), m_bUIActive( FALSE ), m_bModified( FALSE ),
      m_cxExtent( kDefaultExtentX ), m_cyExtent( kDefaultExtentY ), m_rcPos(), m_piidPrimary( nullptr ),
      m_piidEvents( nullptr ), m_dwVersionLoaded( 0 )
{
    AfxOleLockApp();
}

COleControl::~COleControl()
{
    if( m_hWnd != nullptr )
    {
        // The derived part is gone: the window must not reach it any more.
        HWND window = m_hWnd;
        SetWindowLongPtrW( window, 0, 0 );
        m_hWnd = nullptr;
        DestroyWindow( window );
    }
    ReleaseAndClear( m_pInPlaceDoc );
    ReleaseAndClear( m_pInPlaceFrame );
    ReleaseAndClear( m_pInPlaceSite );
    ReleaseAndClear( m_pViewAdviseSink );
    ReleaseAndClear( m_pOleAdviseHolder );
    ReleaseAndClear( m_pClientSite );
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
    static const DispatchMap map = { nullptr };
    return &map;
}

const DispatchMap* COleControl::GetDispatchMap() const
{
    return GetThisDispatchMap();
}

const EventMap* COleControl::GetThisEventMap()
{
    static const EventMap map = { nullptr };
    return &map;
}

const EventMap* COleControl::GetEventMap() const
{
    return GetThisEventMap();
}

IUnknown* COleControl::InternalGetInterface( REFIID iid )
{
    if( m_piidPrimary != nullptr && IsEqualIID( iid, *m_piidPrimary ) )
        return static_cast<IDispatch*>( this );
    return CCmdTarget::InternalGetInterface( iid );
}

// --- Overridables.

void COleControl::OnDraw( HDC dc, const RECT& bounds, const RECT& invalid )
{
    (void)dc;
    (void)bounds;
    (void)invalid;
}

void COleControl::DoPropExchange( CPropExchange* pPX )
{
    PX_Long( pPX, L"_ExtentX", m_cxExtent );
    PX_Long( pPX, L"_ExtentY", m_cyExtent );
}

void COleControl::OnClose( DWORD dwSaveOption )
{
    if( ( dwSaveOption == OLECLOSE_SAVEIFDIRTY || dwSaveOption == OLECLOSE_PROMPTSAVE ) && m_bModified &&
        m_pClientSite != nullptr )
        m_pClientSite->SaveObject();
    InPlaceDeactivate();
    if( m_pOleAdviseHolder != nullptr )
        m_pOleAdviseHolder->SendOnClose();
}

BOOL COleControl::PreTranslateMessage( MSG* pMsg )
{
    (void)pMsg;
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
    return nullptr;
}

UINT COleControl::GetTypeInfoCount()
{
    return 0;
}

HRESULT COleControl::GetTypeLib( LCID lcid, LPTYPELIB* ppTypeLib )
{
    (void)lcid;
    if( ppTypeLib != nullptr )
        *ppTypeLib = nullptr;
    return TYPE_E_CANTLOADLIBRARY;
}

CTypeLibCache* COleControl::GetTypeLibCache()
{
    return nullptr;
}

// --- Services.

void COleControl::InitializeIIDs( const IID* piidPrimary, const IID* piidEvents )
{
    m_piidPrimary = piidPrimary;
    m_piidEvents = piidEvents;
}

BOOL COleControl::ExchangeVersion( CPropExchange* pPX, DWORD dwVersionDefault, BOOL bConvert )
{
    return pPX != nullptr && pPX->ExchangeVersion( m_dwVersionLoaded, dwVersionDefault, bConvert );
}

HRESULT COleControl::OnActivateInPlace( BOOL bUIActivate, LPMSG pMsg )
{
    (void)pMsg;
    if( !m_bInPlaceActive )
    {
        if( m_pClientSite == nullptr )
            return E_UNEXPECTED;
        IOleInPlaceSite* site = nullptr;
        HRESULT result = m_pClientSite->QueryInterface( IID_IOleInPlaceSite, reinterpret_cast<void**>( &site ) );
        if( FAILED( result ) || site == nullptr )
            return FAILED( result ) ? result : E_NOINTERFACE;
        if( site->CanInPlaceActivate() != S_OK )
        {
            site->Release();
            return E_FAIL;
        }
        m_pInPlaceSite = site;
        // Set before the window exists, so that a call from OnCreate only adds UI activation.
        m_bInPlaceActive = TRUE;
        site->OnInPlaceActivate();
        HWND parent = nullptr;
        RECT posRect = {}, clipRect = {};
        OLEINPLACEFRAMEINFO frameInfo = {};
        frameInfo.cb = sizeof frameInfo;
        site->GetWindow( &parent );
        if( FAILED( site->GetWindowContext( &m_pInPlaceFrame, &m_pInPlaceDoc, &posRect, &clipRect, &frameInfo ) ) )
        {
            m_pInPlaceFrame = nullptr;
            m_pInPlaceDoc = nullptr;
        }
        if( m_hWnd == nullptr )
        {
            if( !CreateControlWindow( parent, posRect, clipRect ) )
            {
                InPlaceDeactivate();
                return E_FAIL;
            }
        }
        else
        {
            SetParent( m_hWnd, parent );
            SetObjectRects( &posRect, &clipRect );
        }
        if( m_hWnd != nullptr )
            ShowWindow( m_hWnd, SW_SHOWNA );
    }
    if( bUIActivate && !m_bUIActive && m_pInPlaceSite != nullptr )
    {
        m_bUIActive = TRUE;
        m_pInPlaceSite->OnUIActivate();
        IOleInPlaceActiveObject* active = this;
        if( m_pInPlaceFrame != nullptr )
        {
            m_pInPlaceFrame->SetActiveObject( active, nullptr );
            m_pInPlaceFrame->SetBorderSpace( nullptr );
        }
        if( m_pInPlaceDoc != nullptr )
        {
            m_pInPlaceDoc->SetActiveObject( active, nullptr );
            m_pInPlaceDoc->SetBorderSpace( nullptr );
        }
        if( m_hWnd != nullptr && GetFocus() != m_hWnd && !IsChild( m_hWnd, GetFocus() ) )
            SetFocus( m_hWnd );
    }
    return S_OK;
}

HDC COleControl::GetDC( LPCRECT rect, DWORD flags )
{
    if( m_hWnd == nullptr )
        return nullptr;
    HDC dc = ::GetDC( m_hWnd );
    if( dc == nullptr )
        return nullptr;
    if( rect != nullptr )
        IntersectClipRect( dc, rect->left, rect->top, rect->right, rect->bottom );
    if( flags & OLEDC_PAINTBKGND )
        SendMessageW( m_hWnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>( dc ), 0 );
    return dc;
}

BOOL COleControl::ReleaseDC( HDC dc )
{
    return m_hWnd != nullptr && dc != nullptr && ::ReleaseDC( m_hWnd, dc ) != 0;
}

BOOL COleControl::OnProperties( LPMSG pMsg, HWND hWndParent, LPCRECT rect )
{
    (void)pMsg;
    (void)rect;
    ULONG count = 0;
    LPCLSID pages = GetPropPageIDs( count );
    if( count == 0 || pages == nullptr )
        return FALSE;
    IUnknown* self = GetInterface( IID_IUnknown );
    std::wstring caption = AfxLoadString( GetUserTypeNameID() );
    HRESULT result = OleCreatePropertyFrame( hWndParent, 0, 0, caption.c_str(), 1, &self, count,
                                             const_cast<LPCLSID>( pages ), GetUserDefaultLCID(), 0, nullptr );
    return SUCCEEDED( result );
}

int COleControl::OnCreate( LPCREATESTRUCT createStruct )
{
    (void)createStruct;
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
        if( created != nullptr )
            created->m_hWnd = window;
    }
    COleControl* control = reinterpret_cast<COleControl*>( GetWindowLongPtrW( window, 0 ) );
    if( control == nullptr )
        return DefWindowProcW( window, message, wParam, lParam );
    if( message == WM_NCDESTROY )
    {
        SetWindowLongPtrW( window, 0, 0 );
        if( control->m_hWnd == window )
            control->m_hWnd = nullptr;
        return DefWindowProcW( window, message, wParam, lParam );
    }
    return control->WindowProc( message, wParam, lParam );
}

LRESULT COleControl::WindowProc( UINT message, WPARAM wParam, LPARAM lParam )
{
    HWND window = m_hWnd;
    const MessageMapEntry* entry = FindMessageEntry( message );
    if( entry != nullptr )
        return entry->mOnMessage( this, wParam, lParam );
    if( message == WM_PAINT )
    {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint( window, &paint );
        RECT bounds;
        GetClientRect( window, &bounds );
        if( dc != nullptr )
            OnDraw( dc, bounds, paint.rcPaint );
        EndPaint( window, &paint );
        return 0;
    }
    return DefWindowProcW( window, message, wParam, lParam );
}

BOOL COleControl::CreateControlWindow( HWND parent, const RECT& posRect, const RECT& clipRect )
{
    (void)clipRect;
    if( !sWindowClassRegistered )
    {
        WNDCLASSEXW windowClass = {};
        windowClass.cbSize = sizeof windowClass;
        windowClass.style = CS_DBLCLKS;
        windowClass.lpfnWndProc = &COleControl::ControlWindowProc;
        windowClass.cbWndExtra = sizeof( LONG_PTR );
        windowClass.hInstance = AfxGetInstanceHandle();
        windowClass.hCursor = LoadCursorW( nullptr, reinterpret_cast<LPCWSTR>( IDC_ARROW ) );
        windowClass.lpszClassName = kWindowClass;
        if( !RegisterClassExW( &windowClass ) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS )
            return FALSE;
        sWindowClassRegistered = true;
    }
    m_rcPos = posRect;
    HWND window = CreateWindowExW( 0, kWindowClass, L"", WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, posRect.left,
                                   posRect.top, posRect.right - posRect.left, posRect.bottom - posRect.top, parent,
                                   nullptr, AfxGetInstanceHandle(), this );
    if( window == nullptr )
    {
        m_hWnd = nullptr;
        return FALSE;
    }
    return TRUE;
}

void COleControl::DestroyControlWindow()
{
    if( m_hWnd != nullptr )
        DestroyWindow( m_hWnd );
    m_hWnd = nullptr;
}

HRESULT COleControl::GetTypeInfoOfGuid( LCID lcid, REFGUID guid, ITypeInfo** typeInfo )
{
    if( typeInfo == nullptr )
        return E_POINTER;
    *typeInfo = nullptr;
    CTypeLibCache* cache = GetTypeLibCache();
    if( cache != nullptr )
    {
        if( cache->GetTypeLib() == nullptr )
        {
            ITypeLib* typeLib = nullptr;
            HRESULT result = GetTypeLib( lcid, &typeLib );
            if( FAILED( result ) )
                return result;
            cache->SetTypeLib( typeLib );
        }
        return cache->GetTypeInfoOfGuid( guid, typeInfo );
    }
    ITypeLib* typeLib = nullptr;
    HRESULT result = GetTypeLib( lcid, &typeLib );
    if( FAILED( result ) || typeLib == nullptr )
        return FAILED( result ) ? result : TYPE_E_CANTLOADLIBRARY;
    result = typeLib->GetTypeInfoOfGuid( guid, typeInfo );
    typeLib->Release();
    return result;
}

HRESULT COleControl::Exchange( CPropExchange& exchange )
{
    if( FAILED( exchange.GetStatus() ) )
        return exchange.GetStatus();
    DoPropExchange( &exchange );
    return exchange.Finish();
}

// --- IUnknown.

STDMETHODIMP COleControl::QueryInterface( REFIID iid, void** object )
{
    return ExternalQueryInterface( &iid, object );
}

STDMETHODIMP_( ULONG ) COleControl::AddRef()
{
    return ExternalAddRef();
}

STDMETHODIMP_( ULONG ) COleControl::Release()
{
    return ExternalRelease();
}

// --- IOleObject.

STDMETHODIMP COleControl::SetClientSite( IOleClientSite* site )
{
    if( site != nullptr )
        site->AddRef();
    ReleaseAndClear( m_pClientSite );
    m_pClientSite = site;
    return S_OK;
}

STDMETHODIMP COleControl::GetClientSite( IOleClientSite** site )
{
    if( site == nullptr )
        return E_POINTER;
    *site = m_pClientSite;
    if( m_pClientSite != nullptr )
        m_pClientSite->AddRef();
    return S_OK;
}

STDMETHODIMP COleControl::SetHostNames( LPCOLESTR, LPCOLESTR )
{
    return S_OK;
}

STDMETHODIMP COleControl::Close( DWORD dwSaveOption )
{
    ReferenceGuard guard( this );
    OnClose( dwSaveOption );
    return S_OK;
}

STDMETHODIMP COleControl::SetMoniker( DWORD, IMoniker* )
{
    return E_NOTIMPL;
}

STDMETHODIMP COleControl::GetMoniker( DWORD, DWORD, IMoniker** moniker )
{
    if( moniker != nullptr )
        *moniker = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP COleControl::InitFromData( IDataObject*, BOOL, DWORD )
{
    return E_NOTIMPL;
}

STDMETHODIMP COleControl::GetClipboardData( DWORD, IDataObject** data )
{
    if( data != nullptr )
        *data = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP COleControl::DoVerb( LONG verb, LPMSG msg, IOleClientSite* activeSite, LONG index, HWND parent,
                                  LPCRECT posRect )
{
    (void)activeSite;
    (void)index;
    ReferenceGuard guard( this );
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
            if( m_hWnd != nullptr )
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
        if( entry != nullptr )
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
    if( clsid == nullptr )
        return E_POINTER;
    return GetClassID( clsid );
}

STDMETHODIMP COleControl::GetUserType( DWORD formOfType, LPOLESTR* userType )
{
    if( userType == nullptr )
        return E_POINTER;
    *userType = nullptr;
    UINT id = GetUserTypeNameID();
    if( id != 0 )
    {
        std::wstring text = AfxLoadString( id );
        if( !text.empty() )
        {
            size_t bytes = ( text.size() + 1 ) * sizeof( wchar_t );
            *userType = static_cast<LPOLESTR>( CoTaskMemAlloc( bytes ) );
            if( *userType == nullptr )
                return E_OUTOFMEMORY;
            memcpy( *userType, text.c_str(), bytes );
            return S_OK;
        }
    }
    CLSID clsid;
    HRESULT result = GetClassID( &clsid );
    return FAILED( result ) ? result : OleRegGetUserType( clsid, formOfType, userType );
}

STDMETHODIMP COleControl::SetExtent( DWORD drawAspect, SIZEL* size )
{
    if( size == nullptr )
        return E_POINTER;
    if( drawAspect != DVASPECT_CONTENT )
        return DV_E_DVASPECT;
    m_cxExtent = size->cx;
    m_cyExtent = size->cy;
    m_bModified = TRUE;
    return S_OK;
}

STDMETHODIMP COleControl::GetExtent( DWORD drawAspect, SIZEL* size )
{
    if( size == nullptr )
        return E_POINTER;
    if( drawAspect != DVASPECT_CONTENT )
        return DV_E_DVASPECT;
    size->cx = m_cxExtent;
    size->cy = m_cyExtent;
    return S_OK;
}

STDMETHODIMP COleControl::Advise( IAdviseSink* sink, DWORD* connection )
{
    if( connection == nullptr )
        return E_POINTER;
    *connection = 0;
    if( m_pOleAdviseHolder == nullptr )
    {
        HRESULT result = CreateOleAdviseHolder( &m_pOleAdviseHolder );
        if( FAILED( result ) )
            return result;
    }
    return m_pOleAdviseHolder->Advise( sink, connection );
}

STDMETHODIMP COleControl::Unadvise( DWORD connection )
{
    if( m_pOleAdviseHolder == nullptr )
        return OLE_E_NOCONNECTION;
    return m_pOleAdviseHolder->Unadvise( connection );
}

STDMETHODIMP COleControl::EnumAdvise( IEnumSTATDATA** enumAdvise )
{
    if( enumAdvise == nullptr )
        return E_POINTER;
    *enumAdvise = nullptr;
    if( m_pOleAdviseHolder == nullptr )
        return E_FAIL;
    return m_pOleAdviseHolder->EnumAdvise( enumAdvise );
}

STDMETHODIMP COleControl::GetMiscStatus( DWORD aspect, DWORD* status )
{
    if( status == nullptr )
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
    if( window == nullptr )
        return E_POINTER;
    *window = m_hWnd;
    return m_hWnd != nullptr ? S_OK : E_FAIL;
}

STDMETHODIMP COleControl::ContextSensitiveHelp( BOOL )
{
    return E_NOTIMPL;
}

STDMETHODIMP COleControl::InPlaceDeactivate()
{
    if( !m_bInPlaceActive )
        return S_OK;
    ReferenceGuard guard( this );
    UIDeactivate();
    m_bInPlaceActive = FALSE;
    DestroyControlWindow();
    ReleaseAndClear( m_pInPlaceDoc );
    ReleaseAndClear( m_pInPlaceFrame );
    if( m_pInPlaceSite != nullptr )
    {
        IOleInPlaceSite* site = m_pInPlaceSite;
        m_pInPlaceSite = nullptr;
        site->OnInPlaceDeactivate();
        site->Release();
    }
    return S_OK;
}

STDMETHODIMP COleControl::UIDeactivate()
{
    if( !m_bUIActive )
        return S_OK;
    m_bUIActive = FALSE;
    if( m_pInPlaceDoc != nullptr )
        m_pInPlaceDoc->SetActiveObject( nullptr, nullptr );
    if( m_pInPlaceFrame != nullptr )
        m_pInPlaceFrame->SetActiveObject( nullptr, nullptr );
    if( m_pInPlaceSite != nullptr )
        m_pInPlaceSite->OnUIDeactivate( FALSE );
    return S_OK;
}

STDMETHODIMP COleControl::SetObjectRects( LPCRECT posRect, LPCRECT clipRect )
{
    (void)clipRect;
    if( posRect == nullptr )
        return E_POINTER;
    m_rcPos = *posRect;
    if( m_hWnd != nullptr )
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
    if( msg == nullptr )
        return E_POINTER;
    return PreTranslateMessage( msg ) ? S_OK : S_FALSE;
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
    if( info == nullptr )
        return E_POINTER;
    info->cb = sizeof *info;
    info->hAccel = nullptr;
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
    m_bModified = FALSE;
    return result;
}

STDMETHODIMP COleControl::Load( IPropertyBag* bag, IErrorLog* errorLog )
{
    (void)errorLog;
    if( bag == nullptr )
        return E_POINTER;
    CPropExchange exchange( bag, TRUE );
    HRESULT result = Exchange( exchange );
    m_bModified = FALSE;
    if( m_hWnd != nullptr )
        InvalidateRect( m_hWnd, nullptr, FALSE );
    return result;
}

STDMETHODIMP COleControl::Save( IPropertyBag* bag, BOOL clearDirty, BOOL saveAll )
{
    (void)saveAll;
    if( bag == nullptr )
        return E_POINTER;
    CPropExchange exchange( bag, FALSE );
    HRESULT result = Exchange( exchange );
    if( SUCCEEDED( result ) && clearDirty )
        m_bModified = FALSE;
    return result;
}

STDMETHODIMP COleControl::IsDirty()
{
    return m_bModified ? S_OK : S_FALSE;
}

STDMETHODIMP COleControl::Load( IStream* stream )
{
    if( stream == nullptr )
        return E_POINTER;
    CPropExchange exchange( stream, TRUE );
    HRESULT result = Exchange( exchange );
    if( SUCCEEDED( result ) )
        m_bModified = FALSE;
    if( m_hWnd != nullptr )
        InvalidateRect( m_hWnd, nullptr, FALSE );
    return result;
}

STDMETHODIMP COleControl::Save( IStream* stream, BOOL clearDirty )
{
    if( stream == nullptr )
        return E_POINTER;
    CPropExchange exchange( stream, FALSE );
    HRESULT result = Exchange( exchange );
    if( SUCCEEDED( result ) && clearDirty )
        m_bModified = FALSE;
    return result;
}

STDMETHODIMP COleControl::GetSizeMax( ULARGE_INTEGER* size )
{
    if( size != nullptr )
        size->QuadPart = 0;
    return E_NOTIMPL;
}

// --- IViewObject2.

STDMETHODIMP COleControl::Draw( DWORD drawAspect, LONG, void*, DVTARGETDEVICE*, HDC, HDC drawDC, LPCRECTL bounds,
                                LPCRECTL, BOOL( STDMETHODCALLTYPE* )( ULONG_PTR ), ULONG_PTR )
{
    if( drawAspect != DVASPECT_CONTENT )
        return DV_E_DVASPECT;
    if( drawDC == nullptr || bounds == nullptr )
        return E_INVALIDARG;
    RECT rect = { bounds->left, bounds->top, bounds->right, bounds->bottom };
    OnDraw( drawDC, rect, rect );
    return S_OK;
}

STDMETHODIMP COleControl::GetColorSet( DWORD, LONG, void*, DVTARGETDEVICE*, HDC, LOGPALETTE** colorSet )
{
    if( colorSet != nullptr )
        *colorSet = nullptr;
    return S_FALSE;
}

STDMETHODIMP COleControl::Freeze( DWORD, LONG, void*, DWORD* freeze )
{
    if( freeze != nullptr )
        *freeze = 0;
    return E_NOTIMPL;
}

STDMETHODIMP COleControl::Unfreeze( DWORD )
{
    return E_NOTIMPL;
}

STDMETHODIMP COleControl::SetAdvise( DWORD aspects, DWORD flags, IAdviseSink* sink )
{
    if( sink != nullptr )
        sink->AddRef();
    ReleaseAndClear( m_pViewAdviseSink );
    m_pViewAdviseSink = sink;
    m_dwViewAdviseAspects = aspects;
    m_dwViewAdviseFlags = flags;
    return S_OK;
}

STDMETHODIMP COleControl::GetAdvise( DWORD* aspects, DWORD* flags, IAdviseSink** sink )
{
    if( aspects != nullptr )
        *aspects = m_dwViewAdviseAspects;
    if( flags != nullptr )
        *flags = m_dwViewAdviseFlags;
    if( sink != nullptr )
    {
        *sink = m_pViewAdviseSink;
        if( m_pViewAdviseSink != nullptr )
            m_pViewAdviseSink->AddRef();
    }
    return S_OK;
}

STDMETHODIMP COleControl::GetExtent( DWORD drawAspect, LONG, DVTARGETDEVICE*, LPSIZEL size )
{
    return GetExtent( drawAspect, size );
}

// --- IDispatch.

STDMETHODIMP COleControl::GetTypeInfoCount( UINT* count )
{
    if( count == nullptr )
        return E_POINTER;
    *count = GetTypeInfoCount();
    return S_OK;
}

STDMETHODIMP COleControl::GetTypeInfo( UINT index, LCID lcid, ITypeInfo** typeInfo )
{
    if( typeInfo == nullptr )
        return E_POINTER;
    *typeInfo = nullptr;
    if( index != 0 || GetTypeInfoCount() == 0 )
        return DISP_E_BADINDEX;
    if( m_piidPrimary == nullptr )
        return TYPE_E_ELEMENTNOTFOUND;
    return GetTypeInfoOfGuid( lcid, *m_piidPrimary, typeInfo );
}

STDMETHODIMP COleControl::GetIDsOfNames( REFIID iid, LPOLESTR* names, UINT count, LCID, DISPID* ids )
{
    if( !IsEqualIID( iid, IID_NULL ) )
        return DISP_E_UNKNOWNINTERFACE;
    if( count > 0 && ( names == nullptr || ids == nullptr ) )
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
    if( typeInfo == nullptr )
        return E_POINTER;
    *typeInfo = nullptr;
    CLSID clsid;
    HRESULT result = GetClassID( &clsid );
    if( FAILED( result ) )
        return result;
    return GetTypeInfoOfGuid( GetUserDefaultLCID(), clsid, typeInfo );
}

// --- ISpecifyPropertyPages.

STDMETHODIMP COleControl::GetPages( CAUUID* pages )
{
    if( pages == nullptr )
        return E_POINTER;
    pages->cElems = 0;
    pages->pElems = nullptr;
    ULONG count = 0;
    LPCLSID ids = GetPropPageIDs( count );
    if( count == 0 || ids == nullptr )
        return S_OK;
    pages->pElems = static_cast<GUID*>( CoTaskMemAlloc( count * sizeof( GUID ) ) );
    if( pages->pElems == nullptr )
        return E_OUTOFMEMORY;
    memcpy( pages->pElems, ids, count * sizeof( GUID ) );
    pages->cElems = count;
    return S_OK;
}

// --- IConnectionPointContainer.

STDMETHODIMP COleControl::EnumConnectionPoints( IEnumConnectionPoints** enumPoints )
{
    if( enumPoints != nullptr )
        *enumPoints = nullptr;
    return E_NOTIMPL;
}

STDMETHODIMP COleControl::FindConnectionPoint( REFIID, IConnectionPoint** point )
{
    if( point == nullptr )
        return E_POINTER;
    *point = nullptr;
    return CONNECT_E_NOCONNECTION;
}

#include "framework/COlePropertyPage.h"

#include "framework/COleControlModule.h"
#include "framework/Registration.h"

#include <cstring>

namespace
{
// The page size when the module holds no dialog for it, in pixels.
const LONG kDefaultPageWidth = 300;
const LONG kDefaultPageHeight = 150;

INT_PTR CALLBACK PageDialogProc( HWND, UINT message, WPARAM, LPARAM )
{
    return message == WM_INITDIALOG ? TRUE : FALSE;
}
} // namespace

void DDP_PostProcessing( CDataExchange* pDX )
{
    (void)pDX;
}

COlePropertyPage::COlePropertyPage( UINT idDlg, UINT idCaption )
    : m_idDlg( idDlg ), m_idCaption( idCaption ), m_hWnd( nullptr ), m_pPageSite( nullptr ), m_bDirty( FALSE ),
      m_bInitialized( FALSE )
{
    AfxOleLockApp();
}

COlePropertyPage::~COlePropertyPage()
{
    if( m_hWnd != nullptr )
        DestroyWindow( m_hWnd );
    ReleaseObjects();
    if( m_pPageSite != nullptr )
        m_pPageSite->Release();
    AfxOleUnlockApp();
}

BEGIN_INTERFACE_MAP( COlePropertyPage, CCmdTarget )
    INTERFACE_BASE( COlePropertyPage, IID_IUnknown, IPropertyPage )
    INTERFACE_BASE( COlePropertyPage, IID_IPropertyPage, IPropertyPage )
END_INTERFACE_MAP()

BEGIN_MESSAGE_MAP( COlePropertyPage, CCmdTarget )
END_MESSAGE_MAP()

void COlePropertyPage::DoDataExchange( CDataExchange* pDX )
{
    (void)pDX;
}

IUnknown** COlePropertyPage::GetObjectArray( ULONG* count )
{
    if( count != nullptr )
        *count = static_cast<ULONG>( m_objects.size() );
    return m_objects.empty() ? nullptr : m_objects.data();
}

void COlePropertyPage::ReleaseObjects()
{
    for( IUnknown* object : m_objects )
        object->Release();
    m_objects.clear();
}

STDMETHODIMP COlePropertyPage::QueryInterface( REFIID iid, void** object )
{
    return ExternalQueryInterface( &iid, object );
}

STDMETHODIMP_( ULONG ) COlePropertyPage::AddRef()
{
    return ExternalAddRef();
}

STDMETHODIMP_( ULONG ) COlePropertyPage::Release()
{
    return ExternalRelease();
}

STDMETHODIMP COlePropertyPage::SetPageSite( IPropertyPageSite* site )
{
    if( site != nullptr )
        site->AddRef();
    if( m_pPageSite != nullptr )
        m_pPageSite->Release();
    m_pPageSite = site;
    return S_OK;
}

STDMETHODIMP COlePropertyPage::Activate( HWND parent, LPCRECT rect, BOOL modal )
{
    (void)modal;
    if( rect == nullptr )
        return E_POINTER;
    if( m_hWnd != nullptr )
        return E_UNEXPECTED;
    HINSTANCE instance = AfxGetResourceHandle();
    if( FindResourceW( instance, MAKEINTRESOURCEW( m_idDlg ), reinterpret_cast<LPCWSTR>( RT_DIALOG ) ) != nullptr )
        m_hWnd = CreateDialogParamW( instance, MAKEINTRESOURCEW( m_idDlg ), parent, &PageDialogProc, 0 );
    else
        m_hWnd = CreateWindowExW( WS_EX_CONTROLPARENT, L"STATIC", L"", WS_CHILD, 0, 0, 0, 0, parent, nullptr, instance,
                                  nullptr );
    if( m_hWnd == nullptr )
        return E_OUTOFMEMORY;
    Move( rect );
    CDataExchange exchange( m_hWnd, FALSE );
    DoDataExchange( &exchange );
    m_bInitialized = TRUE;
    return S_OK;
}

STDMETHODIMP COlePropertyPage::Deactivate()
{
    if( m_hWnd != nullptr )
    {
        DestroyWindow( m_hWnd );
        m_hWnd = nullptr;
    }
    m_bInitialized = FALSE;
    return S_OK;
}

STDMETHODIMP COlePropertyPage::GetPageInfo( PROPPAGEINFO* info )
{
    if( info == nullptr )
        return E_POINTER;
    std::wstring caption = AfxLoadString( m_idCaption );
    size_t bytes = ( caption.size() + 1 ) * sizeof( wchar_t );
    LPOLESTR title = static_cast<LPOLESTR>( CoTaskMemAlloc( bytes ) );
    if( title == nullptr )
        return E_OUTOFMEMORY;
    memcpy( title, caption.c_str(), bytes );
    info->cb = sizeof *info;
    info->pszTitle = title;
    info->size.cx = kDefaultPageWidth;
    info->size.cy = kDefaultPageHeight;
    info->pszDocString = nullptr;
    info->pszHelpFile = nullptr;
    info->dwHelpContext = 0;
    return S_OK;
}

STDMETHODIMP COlePropertyPage::SetObjects( ULONG count, IUnknown** objects )
{
    if( count > 0 && objects == nullptr )
        return E_POINTER;
    ReleaseObjects();
    try
    {
        for( ULONG index = 0; index < count; ++index )
        {
            if( objects[index] == nullptr )
                continue;
            m_objects.push_back( objects[index] );
            objects[index]->AddRef();
        }
    }
    catch( const std::bad_alloc& )
    {
        ReleaseObjects();
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

STDMETHODIMP COlePropertyPage::Show( UINT command )
{
    if( m_hWnd == nullptr )
        return E_UNEXPECTED;
    ShowWindow( m_hWnd, static_cast<int>( command ) );
    return S_OK;
}

STDMETHODIMP COlePropertyPage::Move( LPCRECT rect )
{
    if( rect == nullptr )
        return E_POINTER;
    if( m_hWnd == nullptr )
        return E_UNEXPECTED;
    MoveWindow( m_hWnd, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, TRUE );
    return S_OK;
}

STDMETHODIMP COlePropertyPage::IsPageDirty()
{
    return m_bDirty ? S_OK : S_FALSE;
}

STDMETHODIMP COlePropertyPage::Apply()
{
    CDataExchange exchange( m_hWnd, TRUE );
    DoDataExchange( &exchange );
    m_bDirty = FALSE;
    return S_OK;
}

STDMETHODIMP COlePropertyPage::Help( LPCOLESTR )
{
    return E_NOTIMPL;
}

STDMETHODIMP COlePropertyPage::TranslateAccelerator( MSG* msg )
{
    if( msg == nullptr )
        return E_POINTER;
    return m_hWnd != nullptr && IsDialogMessageW( m_hWnd, msg ) ? S_OK : S_FALSE;
}

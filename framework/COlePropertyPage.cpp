#include "framework/COlePropertyPage.h"

#include "framework/COleControlModule.h"
#include "framework/ExceptionBarrier.h"
#include "framework/Registration.h"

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

void DDP_PostProcessing( CDataExchange* ) {}

COlePropertyPage::COlePropertyPage( UINT idDlg, UINT idCaption )
    : m_hWnd( _null ), mDialogID( idDlg ), mCaptionID( idCaption ), mDirty( FALSE ), mInitialized( FALSE )
{
    AfxOleLockApp();
}

COlePropertyPage::~COlePropertyPage()
{
    if( m_hWnd != _null )
        DestroyWindow( m_hWnd );
    ReleaseObjects();
    mPageSite.Reset();
    AfxOleUnlockApp();
}

BEGIN_INTERFACE_MAP( COlePropertyPage, CCmdTarget )
    INTERFACE_BASE( COlePropertyPage, IID_IUnknown, IPropertyPage )
    INTERFACE_BASE( COlePropertyPage, IID_IPropertyPage, IPropertyPage )
END_INTERFACE_MAP()

BEGIN_MESSAGE_MAP( COlePropertyPage, CCmdTarget )
END_MESSAGE_MAP()

void COlePropertyPage::DoDataExchange( CDataExchange* ) {}

IUnknown** COlePropertyPage::GetObjectArray( ULONG* count )
{
    if( count != _null )
        *count = static_cast<ULONG>( mObjectArray.size() );
    return mObjectArray.empty() ? _null : mObjectArray.data();
}

void COlePropertyPage::ReleaseObjects()
{
    mObjectArray.clear();
    mObjects.clear();
}

IMPLEMENT_TARGET_IUNKNOWN( COlePropertyPage )

STDMETHODIMP COlePropertyPage::SetPageSite( IPropertyPageSite* site )
{
    mPageSite = ComPtr<IPropertyPageSite>( site );
    return S_OK;
}

STDMETHODIMP COlePropertyPage::Activate( HWND parent, LPCRECT rect, BOOL )
{
    if( rect == _null )
        return E_POINTER;
    if( m_hWnd != _null )
        return E_UNEXPECTED;
    HINSTANCE instance = AfxGetResourceHandle();
    if( FindResourceW( instance, MAKEINTRESOURCEW( mDialogID ), reinterpret_cast<LPCWSTR>( RT_DIALOG ) ) != _null )
        m_hWnd = CreateDialogParamW( instance, MAKEINTRESOURCEW( mDialogID ), parent, &PageDialogProc, 0 );
    else
        m_hWnd = CreateWindowExW( WS_EX_CONTROLPARENT, L"STATIC", L"", WS_CHILD, 0, 0, 0, 0, parent, _null, instance,
                                  _null );
    if( m_hWnd == _null )
        return LastErrorResult();
    Move( rect );
    HRESULT result = RunDataExchange( FALSE );
    if( SUCCEEDED( result ) )
        mInitialized = TRUE;
    return result;
}

STDMETHODIMP COlePropertyPage::Deactivate()
{
    if( m_hWnd != _null )
    {
        DestroyWindow( m_hWnd );
        m_hWnd = _null;
    }
    mInitialized = FALSE;
    return S_OK;
}

STDMETHODIMP COlePropertyPage::GetPageInfo( PROPPAGEINFO* info )
{
    if( info == _null )
        return E_POINTER;
    LPOLESTR title = _null;
    HRESULT result = ExceptionBarrier(
        [&]
        {
            title = AfxAllocTaskString( AfxLoadString( mCaptionID ) );
            return title != _null ? S_OK : E_OUTOFMEMORY;
        } );
    if( FAILED( result ) )
        return result;
    info->cb = sizeof *info;
    info->pszTitle = title;
    info->size.cx = kDefaultPageWidth;
    info->size.cy = kDefaultPageHeight;
    info->pszDocString = _null;
    info->pszHelpFile = _null;
    info->dwHelpContext = 0;
    return S_OK;
}

STDMETHODIMP COlePropertyPage::SetObjects( ULONG count, IUnknown** objects )
{
    if( count > 0 && objects == _null )
        return E_POINTER;
    ReleaseObjects();
    HRESULT result = ExceptionBarrier(
        [&]
        {
            for( ULONG index = 0; index < count; ++index )
            {
                if( objects[index] == _null )
                    continue;
                mObjects.emplace_back( objects[index] );
                mObjectArray.push_back( objects[index] );
            }
            return S_OK;
        } );
    if( FAILED( result ) )
        ReleaseObjects();
    return result;
}

STDMETHODIMP COlePropertyPage::Show( UINT command )
{
    if( m_hWnd == _null )
        return E_UNEXPECTED;
    ShowWindow( m_hWnd, static_cast<int>( command ) );
    return S_OK;
}

STDMETHODIMP COlePropertyPage::Move( LPCRECT rect )
{
    if( rect == _null )
        return E_POINTER;
    if( m_hWnd == _null )
        return E_UNEXPECTED;
    MoveWindow( m_hWnd, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, TRUE );
    return S_OK;
}

STDMETHODIMP COlePropertyPage::IsPageDirty()
{
    return mDirty ? S_OK : S_FALSE;
}

STDMETHODIMP COlePropertyPage::Apply()
{
    HRESULT result = RunDataExchange( TRUE );
    if( SUCCEEDED( result ) )
        mDirty = FALSE;
    return result;
}

HRESULT COlePropertyPage::RunDataExchange( BOOL saveAndValidate )
{
    return ExceptionBarrier(
        [&]
        {
            CDataExchange exchange( m_hWnd, saveAndValidate );
            DoDataExchange( &exchange );
            return S_OK;
        } );
}

STDMETHODIMP COlePropertyPage::Help( LPCOLESTR )
{
    return E_NOTIMPL;
}

STDMETHODIMP COlePropertyPage::TranslateAccelerator( MSG* msg )
{
    if( msg == _null )
        return E_POINTER;
    return m_hWnd != _null && IsDialogMessageW( m_hWnd, msg ) ? S_OK : S_FALSE;
}

#include "PageSite.h"

#include <urlmon.h>

PageSite::PageSite( HWND window, const RECT& position, const std::wstring& pageURL, PageFrame* frame )
    : mReferences( 1 ), mWindow( window ), mPosition( position ), mPageURL( pageURL ), mFrame( frame ),
      mInPlaceActive( false ), mUIActive( false )
{
    mFrame->AddRef();
}

PageSite::~PageSite()
{
    mFrame->Release();
}

STDMETHODIMP PageSite::QueryInterface( REFIID iid, void** object )
{
    if( object == nullptr )
        return E_POINTER;
    *object = nullptr;
    if( IsEqualIID( iid, IID_IUnknown ) || IsEqualIID( iid, IID_IOleClientSite ) )
        *object = static_cast<IOleClientSite*>( this );
    else if( IsEqualIID( iid, IID_IOleWindow ) || IsEqualIID( iid, IID_IOleInPlaceSite ) )
        *object = static_cast<IOleInPlaceSite*>( this );
    else if( IsEqualIID( iid, IID_IServiceProvider ) )
        *object = static_cast<IServiceProvider*>( this );
    else
        return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

STDMETHODIMP_( ULONG ) PageSite::AddRef()
{
    return ++mReferences;
}

STDMETHODIMP_( ULONG ) PageSite::Release()
{
    ULONG count = --mReferences;
    if( count == 0 )
        delete this;
    return count;
}

STDMETHODIMP PageSite::SaveObject()
{
    return S_OK;
}

STDMETHODIMP PageSite::GetMoniker( DWORD assign, DWORD whichMoniker, IMoniker** moniker )
{
    (void)assign;
    if( moniker == nullptr )
        return E_POINTER;
    *moniker = nullptr;
    if( whichMoniker != OLEWHICHMK_CONTAINER && whichMoniker != OLEWHICHMK_OBJFULL )
        return E_FAIL;
    if( mPageURL.empty() )
        return E_FAIL;
    return CreateURLMonikerEx( nullptr, mPageURL.c_str(), moniker, URL_MK_UNIFORM );
}

STDMETHODIMP PageSite::GetContainer( IOleContainer** container )
{
    if( container == nullptr )
        return E_POINTER;
    *container = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP PageSite::ShowObject()
{
    return S_OK;
}

STDMETHODIMP PageSite::OnShowWindow( BOOL )
{
    return S_OK;
}

STDMETHODIMP PageSite::RequestNewObjectLayout()
{
    return E_NOTIMPL;
}

STDMETHODIMP PageSite::GetWindow( HWND* window )
{
    if( window == nullptr )
        return E_POINTER;
    *window = mWindow;
    return S_OK;
}

STDMETHODIMP PageSite::ContextSensitiveHelp( BOOL )
{
    return E_NOTIMPL;
}

STDMETHODIMP PageSite::CanInPlaceActivate()
{
    return S_OK;
}

STDMETHODIMP PageSite::OnInPlaceActivate()
{
    mInPlaceActive = true;
    return S_OK;
}

STDMETHODIMP PageSite::OnUIActivate()
{
    mUIActive = true;
    return S_OK;
}

STDMETHODIMP PageSite::GetWindowContext( IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document, LPRECT position,
                                         LPRECT clip, LPOLEINPLACEFRAMEINFO frameInfo )
{
    if( frame == nullptr || document == nullptr || position == nullptr || clip == nullptr )
        return E_POINTER;
    *frame = mFrame;
    mFrame->AddRef();
    // The frame is the document window too; the control is told of it once.
    *document = nullptr;
    *position = mPosition;
    *clip = mPosition;
    if( frameInfo != nullptr )
    {
        frameInfo->fMDIApp = FALSE;
        frameInfo->hwndFrame = mWindow;
        frameInfo->haccel = nullptr;
        frameInfo->cAccelEntries = 0;
    }
    return S_OK;
}

STDMETHODIMP PageSite::Scroll( SIZE )
{
    return E_NOTIMPL;
}

STDMETHODIMP PageSite::OnUIDeactivate( BOOL )
{
    mUIActive = false;
    return S_OK;
}

STDMETHODIMP PageSite::OnInPlaceDeactivate()
{
    mInPlaceActive = false;
    return S_OK;
}

STDMETHODIMP PageSite::DiscardUndoState()
{
    return S_OK;
}

STDMETHODIMP PageSite::DeactivateAndUndo()
{
    return S_OK;
}

STDMETHODIMP PageSite::OnPosRectChange( LPCRECT position )
{
    if( position == nullptr )
        return E_POINTER;
    mPosition = *position;
    return S_OK;
}

STDMETHODIMP PageSite::QueryService( REFGUID, REFIID, void** object )
{
    if( object == nullptr )
        return E_POINTER;
    *object = nullptr;
    return E_NOINTERFACE;
}

std::wstring FileURL( const std::wstring& path )
{
    wchar_t full[MAX_PATH] = {};
    DWORD length = GetFullPathNameW( path.c_str(), MAX_PATH, full, nullptr );
    std::wstring url = L"file:///";
    url += length > 0 && length < MAX_PATH ? std::wstring( full, length ) : path;
    for( size_t i = 8; i < url.size(); ++i )
    {
        if( url[i] == L'\\' )
            url[i] = L'/';
    }
    return url;
}

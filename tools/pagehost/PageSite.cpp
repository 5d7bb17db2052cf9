/*
 * Answers the calls a hosted control makes on its client site, mostly from a few stored values.
 * The control asks for its window, frame and rectangle through GetWindow and GetWindowContext, and
 * reports activation back through the On... calls, which just set flags for the host to read.
 * Service requests are passed on to the browser, if one is set. FileURL stands apart and builds
 * the URL of a local page file.
 */
#include "PageSite.h"

#include <urlmon.h>

PageSite::PageSite( HWND window, const RECT& position, const std::wstring& pageURL, PageFrame* frame )
    : mWindow( window ), mPosition( position ), mPageURL( pageURL ), mFrame( frame ), mInPlaceActive( false ),
      mUIActive( false )
{
}

// Each cast selects the base whose method table fits the requested interface. IUnknown shares the
// IOleClientSite branch so that it gives one pointer every time, as COM identity requires.
void* PageSite::FindInterface( REFIID iid )
{
    if( IsEqualIID( iid, IID_IUnknown ) || IsEqualIID( iid, IID_IOleClientSite ) )
        return static_cast<IOleClientSite*>( this );
    if( IsEqualIID( iid, IID_IOleWindow ) || IsEqualIID( iid, IID_IOleInPlaceSite ) )
        return static_cast<IOleInPlaceSite*>( this );
    if( IsEqualIID( iid, IID_IServiceProvider ) )
        return static_cast<IServiceProvider*>( this );
    return _null;
}

STDMETHODIMP PageSite::SaveObject()
{
    return S_OK;
}

STDMETHODIMP PageSite::GetMoniker( DWORD, DWORD whichMoniker, IMoniker** moniker )
{
    if( moniker == _null )
        return E_POINTER;
    *moniker = _null;
    // Other kinds, such as OLEWHICHMK_OBJREL, fail with the output already null.
    if( whichMoniker != OLEWHICHMK_CONTAINER && whichMoniker != OLEWHICHMK_OBJFULL )
        return E_FAIL;
    if( mPageURL.empty() )
        return E_FAIL;
    return CreateURLMonikerEx( _null, mPageURL.c_str(), moniker, URL_MK_UNIFORM );
}

STDMETHODIMP PageSite::GetContainer( IOleContainer** container )
{
    if( container == _null )
        return E_POINTER;
    *container = _null;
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
    if( window == _null )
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
    if( frame == _null || document == _null || position == _null || clip == _null )
        return E_POINTER;
    *frame = mFrame.Get();
    // The caller receives its own reference and must release it; Get alone adds none. The frame
    // must not be null here.
    mFrame->AddRef();
    // The frame is the document window too; the control is told of it once.
    *document = _null;
    *position = mPosition;
    *clip = mPosition;
    // Unlike the four outputs above, this structure is optional.
    if( frameInfo != _null )
    {
        frameInfo->fMDIApp = FALSE;
        frameInfo->hwndFrame = mWindow;
        frameInfo->haccel = _null;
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
    if( position == _null )
        return E_POINTER;
    // Only the stored rectangle changes here; the next GetWindowContext hands it out as both
    // position and clip.
    mPosition = *position;
    return S_OK;
}

STDMETHODIMP PageSite::QueryService( REFGUID service, REFIID iid, void** object )
{
    if( object == _null )
        return E_POINTER;
    *object = _null;
    if( !mBrowser )
        return E_NOINTERFACE;
    return mBrowser->QueryService( service, iid, object );
}

std::wstring FileURL( const std::wstring& path )
{
    wchar_t full[MAX_PATH] = {};
    DWORD length = GetFullPathNameW( path.c_str(), MAX_PATH, full, _null );
    std::wstring url = L"file:///";
    // GetFullPathNameW returns 0 on failure and the needed size when the buffer is too small, so
    // in both cases the path is used as given.
    url += length > 0 && length < MAX_PATH ? std::wstring( full, length ) : path;
    for( size_t i = 8; i < url.size(); ++i )
        if( url[i] == L'\\' )
            url[i] = L'/';
    return url;
}

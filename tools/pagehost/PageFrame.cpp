#include "PageFrame.h"

PageFrame::PageFrame( HWND window ) : mReferences( 1 ), mWindow( window ), mActiveObject( nullptr ) {}

PageFrame::~PageFrame()
{
    if( mActiveObject != nullptr )
        mActiveObject->Release();
}

STDMETHODIMP PageFrame::QueryInterface( REFIID iid, void** object )
{
    if( object == nullptr )
        return E_POINTER;
    if( IsEqualIID( iid, IID_IUnknown ) || IsEqualIID( iid, IID_IOleWindow ) ||
        IsEqualIID( iid, IID_IOleInPlaceUIWindow ) || IsEqualIID( iid, IID_IOleInPlaceFrame ) )
    {
        *object = static_cast<IOleInPlaceFrame*>( this );
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP_( ULONG ) PageFrame::AddRef()
{
    return ++mReferences;
}

STDMETHODIMP_( ULONG ) PageFrame::Release()
{
    ULONG count = --mReferences;
    if( count == 0 )
        delete this;
    return count;
}

STDMETHODIMP PageFrame::GetWindow( HWND* window )
{
    if( window == nullptr )
        return E_POINTER;
    *window = mWindow;
    return S_OK;
}

STDMETHODIMP PageFrame::ContextSensitiveHelp( BOOL )
{
    return E_NOTIMPL;
}

STDMETHODIMP PageFrame::GetBorder( LPRECT border )
{
    if( border == nullptr )
        return E_POINTER;
    GetClientRect( mWindow, border );
    return S_OK;
}

// The page has no toolbars: no border space is given out.
STDMETHODIMP PageFrame::RequestBorderSpace( LPCBORDERWIDTHS )
{
    return INPLACE_E_NOTOOLSPACE;
}

STDMETHODIMP PageFrame::SetBorderSpace( LPCBORDERWIDTHS widths )
{
    return widths == nullptr ? S_OK : INPLACE_E_NOTOOLSPACE;
}

STDMETHODIMP PageFrame::SetActiveObject( IOleInPlaceActiveObject* object, LPCOLESTR )
{
    if( object != nullptr )
        object->AddRef();
    if( mActiveObject != nullptr )
        mActiveObject->Release();
    mActiveObject = object;
    return S_OK;
}

STDMETHODIMP PageFrame::InsertMenus( HMENU, LPOLEMENUGROUPWIDTHS )
{
    return E_NOTIMPL;
}

STDMETHODIMP PageFrame::SetMenu( HMENU, HOLEMENU, HWND )
{
    return S_OK;
}

STDMETHODIMP PageFrame::RemoveMenus( HMENU )
{
    return E_NOTIMPL;
}

STDMETHODIMP PageFrame::SetStatusText( LPCOLESTR )
{
    return S_OK;
}

STDMETHODIMP PageFrame::EnableModeless( BOOL )
{
    return S_OK;
}

STDMETHODIMP PageFrame::TranslateAccelerator( LPMSG, WORD )
{
    return S_FALSE;
}

/*
 * Answers the in-place calls of an active control for a page that has no toolbars, menus or status
 * bar: requests for space or menus are refused, plain notices are accepted. Two things last
 * between calls, the window handle and the active object, which SetActiveObject replaces and
 * PageHost::PreTranslate reads.
 */
#include "PageFrame.h"

PageFrame::PageFrame( HWND window ) : mWindow( window ) {}

// The four interfaces form one inheritance chain, so a single pointer serves them all.
void* PageFrame::FindInterface( REFIID iid )
{
    if( IsEqualIID( iid, IID_IUnknown ) || IsEqualIID( iid, IID_IOleWindow ) ||
        IsEqualIID( iid, IID_IOleInPlaceUIWindow ) || IsEqualIID( iid, IID_IOleInPlaceFrame ) )
        return static_cast<IOleInPlaceFrame*>( this );
    return _null;
}

STDMETHODIMP PageFrame::GetWindow( HWND* window )
{
    if( window == _null )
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
    if( border == _null )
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
    // Null means that the object wants no tool space; widths of any size, even zeros, are refused.
    return widths == _null ? S_OK : INPLACE_E_NOTOOLSPACE;
}

STDMETHODIMP PageFrame::SetActiveObject( IOleInPlaceActiveObject* object, LPCOLESTR )
{
    mActiveObject = ComPtr<IOleInPlaceActiveObject>( object );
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
    // S_FALSE: the frame did not use the keystroke.
    return S_FALSE;
}

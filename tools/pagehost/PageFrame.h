// The in-place frame of a page window: the control's frame and document
// window at once. It keeps the UI-active object that the control hands it
// (with a reference, until SetActiveObject( null )), so that the message loop
// can offer keyboard messages to its TranslateAccelerator. Created with one
// reference held by its creator. Window thread only.
#pragma once

#include "Platform/Windows.h"

#include <ole2.h>

class PageFrame final : public IOleInPlaceFrame
{
public:
    explicit PageFrame( HWND window );

    PageFrame( const PageFrame& ) = delete;
    PageFrame& operator=( const PageFrame& ) = delete;

    ULONG GetReferenceCount() const { return mReferences; }
    // Borrowed; null when no object is UI-active.
    IOleInPlaceActiveObject* GetActiveObject() const { return mActiveObject; }

    STDMETHOD( QueryInterface )( REFIID iid, void** object ) override;
    STDMETHOD_( ULONG, AddRef )() override;
    STDMETHOD_( ULONG, Release )() override;
    STDMETHOD( GetWindow )( HWND* window ) override;
    STDMETHOD( ContextSensitiveHelp )( BOOL enterMode ) override;
    STDMETHOD( GetBorder )( LPRECT border ) override;
    STDMETHOD( RequestBorderSpace )( LPCBORDERWIDTHS widths ) override;
    STDMETHOD( SetBorderSpace )( LPCBORDERWIDTHS widths ) override;
    STDMETHOD( SetActiveObject )( IOleInPlaceActiveObject* object, LPCOLESTR name ) override;
    STDMETHOD( InsertMenus )( HMENU menu, LPOLEMENUGROUPWIDTHS widths ) override;
    STDMETHOD( SetMenu )( HMENU menu, HOLEMENU oleMenu, HWND activeObject ) override;
    STDMETHOD( RemoveMenus )( HMENU menu ) override;
    STDMETHOD( SetStatusText )( LPCOLESTR text ) override;
    STDMETHOD( EnableModeless )( BOOL enable ) override;
    STDMETHOD( TranslateAccelerator )( LPMSG msg, WORD id ) override;

private:
    ~PageFrame();

    ULONG mReferences;
    HWND mWindow;
    IOleInPlaceActiveObject* mActiveObject;
};

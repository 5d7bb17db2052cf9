// The in-place frame of a page window: the control's frame and document
// window at once. It keeps the UI-active object that the control hands it
// (with a reference, until SetActiveObject( null )), so that the message loop
// can offer keyboard messages to its TranslateAccelerator. Created with one
// reference held by its creator. Tests derive from it to refuse a step.
// Window thread only.
#pragma once

#include "ComObject.h"
#include "framework/ComPtr.h"

class PageFrame : public ComObject<IOleInPlaceFrame>
{
public:
    explicit PageFrame( HWND window );

    // Borrowed; null when no object is UI-active.
    IOleInPlaceActiveObject* GetActiveObject() const { return mActiveObject.Get(); }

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

protected:
    ~PageFrame() override = default;

private:
    void* FindInterface( REFIID iid ) override;

    HWND mWindow;
    ComPtr<IOleInPlaceActiveObject> mActiveObject;
};

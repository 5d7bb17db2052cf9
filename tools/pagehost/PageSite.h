// The client site of one control on a page: IOleClientSite,
// IOleInPlaceSite (the control is placed at a fixed rectangle of the page
// window, with PageFrame as its frame) and IServiceProvider.
//  - GetMoniker with OLEWHICHMK_CONTAINER (or OLEWHICHMK_OBJFULL) answers a
//    URL moniker of the page URL (urlmon's CreateURLMonikerEx), whose
//    display name is that URL.
//  - QueryService answers the page's browser (SetBrowser) for the services
//    of the top-level browser and of the web browser application, and
//    E_NOINTERFACE for every other service or when the site has no browser.
// Created with one reference held by its creator; it holds a reference to its
// frame until it is destroyed. Tests derive from it to refuse a step.
// Window thread only.
#pragma once

#include "PageBrowser.h"
#include "PageFrame.h"

#include <servprov.h>

#include <string>

class PageSite : public ComObject<IOleClientSite, IOleInPlaceSite, IServiceProvider>
{
public:
    PageSite( HWND window, const RECT& position, const std::wstring& pageURL, PageFrame* frame );

    // The browser that QueryService answers; null to drop it.
    void SetBrowser( PageBrowser* browser ) { mBrowser = ComPtr<PageBrowser>( browser ); }

    bool IsInPlaceActive() const { return mInPlaceActive; }
    bool IsUIActive() const { return mUIActive; }

    // IOleClientSite.
    STDMETHOD( SaveObject )() override;
    STDMETHOD( GetMoniker )( DWORD assign, DWORD whichMoniker, IMoniker** moniker ) override;
    STDMETHOD( GetContainer )( IOleContainer** container ) override;
    STDMETHOD( ShowObject )() override;
    STDMETHOD( OnShowWindow )( BOOL show ) override;
    STDMETHOD( RequestNewObjectLayout )() override;

    // IOleWindow, IOleInPlaceSite.
    STDMETHOD( GetWindow )( HWND* window ) override;
    STDMETHOD( ContextSensitiveHelp )( BOOL enterMode ) override;
    STDMETHOD( CanInPlaceActivate )() override;
    STDMETHOD( OnInPlaceActivate )() override;
    STDMETHOD( OnUIActivate )() override;
    STDMETHOD( GetWindowContext )
    ( IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document, LPRECT position, LPRECT clip,
      LPOLEINPLACEFRAMEINFO frameInfo ) override;
    STDMETHOD( Scroll )( SIZE extent ) override;
    STDMETHOD( OnUIDeactivate )( BOOL undoable ) override;
    STDMETHOD( OnInPlaceDeactivate )() override;
    STDMETHOD( DiscardUndoState )() override;
    STDMETHOD( DeactivateAndUndo )() override;
    STDMETHOD( OnPosRectChange )( LPCRECT position ) override;

    // IServiceProvider.
    STDMETHOD( QueryService )( REFGUID service, REFIID iid, void** object ) override;

protected:
    ~PageSite() override = default;

private:
    void* FindInterface( REFIID iid ) override;

    HWND mWindow;
    RECT mPosition;
    std::wstring mPageURL;
    ComPtr<PageFrame> mFrame;
    ComPtr<PageBrowser> mBrowser;
    bool mInPlaceActive;
    bool mUIActive;
};

// The URL of a local file: "file:///" and the full path with forward slashes.
std::wstring FileURL( const std::wstring& path );

// One page shown by the page host: a top-level window of its own, the
// page's script started in the JScript engine and reachable from the site
// through the browser and document objects (PageBrowser), the
// control of the page's <object> created through COM from the registry,
// its <param> values loaded through IPersistPropertyBag, and the control
// activated in place in the window with PageSite and PageFrame.
//
// Close gives the control back the way a browser does (IOleObject::Close,
// SetClientSite( null ), the last Release) and then checks that every
// reference that the control took on the site, the frame and the bag came
// back and that the control itself went away. The page's script can give the
// control back the same way from inside a call, as a browser does when the
// script removes the control's element (a second pagehost.close()); Close
// then finds the control gone and checks the rest. Whether the control went
// away is seen by an advise sink it holds until it is destroyed. Window
// thread only; the thread must have called OleInitialize.
#pragma once

#include "ControlEndSink.h"
#include "PageBrowser.h"
#include "PageFile.h"
#include "PageFrame.h"
#include "PagePropertyBag.h"
#include "PageScript.h"
#include "PageSite.h"
#include "Platform/UniqueHandle.h"

#include <string>

class PageHost
{
public:
    PageHost() = default;
    ~PageHost();

    PageHost( const PageHost& ) = delete;
    PageHost& operator=( const PageHost& ) = delete;

    // False, with the reason in error, when a step fails; what was made stays
    // until Close.
    bool Open( const PageObject& page, const std::wstring& pageURL, std::wstring& error );
    // True when everything came back; otherwise report says what did not.
    // Harmless when nothing is open.
    bool Close( std::wstring& report );

    // Gives the control back at once, as a browser removing its element does,
    // from inside whatever call is on the stack. Harmless when it is gone.
    void RemoveControl();

    // Offers a keyboard or mouse message to the page's UI-active control
    // (IOleInPlaceActiveObject::TranslateAccelerator); true when it took it.
    bool PreTranslate( MSG& message );

    bool IsOpen() const { return mWindow.IsValid(); }
    HWND GetWindow() const { return mWindow.Get(); }
    // The control's own window, or null.
    HWND GetControlWindow() const;
    // Borrowed; null when not open or the control was removed.
    IOleObject* GetControl() const { return mControl.Get(); }
    PageSite* GetSite() const { return mSite.Get(); }
    PageFrame* GetFrame() const { return mFrame.Get(); }
    PagePropertyBag* GetBag() const { return mBag.Get(); }
    // The page's script; null when not open.
    PageScript* GetScript() const { return mScript.Get(); }

private:
    // The stages of Open, in order; each answers false, with the reason in
    // error, where the opening ends. The page's window, shown.
    bool OpenWindow( const PageObject& page, const std::wstring& pageURL, std::wstring& error );
    // The frame, the site and the property bag.
    void MakeSiteObjects( const PageObject& page, const RECT& position, const std::wstring& pageURL );
    // The page's script started, and the browser and document objects that reach it.
    bool StartScript( const PageObject& page, std::wstring& error );
    // The control made from the registry, with an advise sink that sees it go.
    bool CreateControl( REFCLSID clsid, const std::wstring& classID, std::wstring& error );
    // The client site given (first when the control asks for it) and the <param> values loaded.
    bool LoadParameters( std::wstring& error );
    // The extent set and the control activated in place in the window.
    bool ActivateControl( const PageObject& page, const RECT& position, std::wstring& error );

    // Close, SetClientSite( null ) and the last Release: the references the
    // control still has after that Release.
    ULONG ReleaseControl();

    UniqueWindow mWindow;
    ComPtr<IOleObject> mControl;
    ComPtr<ControlEndSink> mEndSink;
    ComPtr<PageSite> mSite;
    ComPtr<PageFrame> mFrame;
    ComPtr<PagePropertyBag> mBag;
    ComPtr<PageScript> mScript;
    ComPtr<PageDocument> mDocument;
    ComPtr<PageBrowser> mBrowser;
    bool mSiteSet = false;
};

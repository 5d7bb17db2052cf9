// The script of one page: its <script> blocks run, in page order, in the
// platform's JScript engine (IActiveScript, IActiveScriptParse), with this
// object as the engine's site. The page's global functions are what a
// control calls through the document's script dispatch.
//
// Page script sees one named object, "pagehost":
//  - pagehost.log( text ) writes "pagehost: page NAME: log: TEXT";
//  - pagehost.close() closes the page the way window.close() does: later,
//    from the message loop (the page window gets WM_CLOSE posted), never
//    inside the call that asked for it. A second call closes the page's
//    control the way a browser does when the script removes the control's
//    element: at once, inside the call (SetCloseNow names what that does).
// Script errors are written as "pagehost: page NAME: script error: ...".
//
// Created with one reference held by its creator. Stop closes the engine,
// which gives back every reference it took on the site and the named
// object; the destructor stops too. Window thread only (apartment).
#pragma once

#include "ComObject.h"
#include "framework/ComPtr.h"

#include <activscp.h>

#include <functional>
#include <string>
#include <vector>

class PageScriptObject;

class PageScript final : public ComObject<IActiveScriptSite>
{
public:
    PageScript( HWND pageWindow, const std::wstring& pageName );

    // What a second pagehost.close() runs, inside the script's call; nothing
    // without one.
    void SetCloseNow( std::function<void()> closeNow );

    // Starts the engine and runs the blocks. False, with the reason in
    // error, when the engine cannot be made or a block does not parse; the
    // engine is stopped again then.
    bool Start( const std::vector<std::wstring>& blocks, std::wstring& error );
    void Stop();

    // The dispatch of the page's global functions; empty when not started.
    ComPtr<IDispatch> GetDispatch() const { return mDispatch; }
    // Every text the page logged, in order.
    const std::vector<std::wstring>& GetLogLines() const;
    // References held on the named object besides this object's own.
    ULONG GetObjectReferences() const;

    // IActiveScriptSite.
    STDMETHOD( GetLCID )( LCID* lcid ) override;
    STDMETHOD( GetItemInfo )( LPCOLESTR name, DWORD mask, IUnknown** item, ITypeInfo** typeInfo ) override;
    STDMETHOD( GetDocVersionString )( BSTR* version ) override;
    STDMETHOD( OnScriptTerminate )( const VARIANT* result, const EXCEPINFO* exception ) override;
    STDMETHOD( OnStateChange )( SCRIPTSTATE state ) override;
    STDMETHOD( OnScriptError )( IActiveScriptError* error ) override;
    STDMETHOD( OnEnterScript )() override;
    STDMETHOD( OnLeaveScript )() override;

private:
    ~PageScript() override;
    void* FindInterface( REFIID iid ) override;

    std::wstring mPageName;
    ComPtr<PageScriptObject> mObject;
    ComPtr<IActiveScript> mEngine;
    ComPtr<IDispatch> mDispatch;
};

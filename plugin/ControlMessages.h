#pragma once

#include "Common/Types.h"
#include "LoaderHost.h"
#include "Platform/System.h"
#include "Platform/Windows.h"

struct ScriptCallArgs;

// The control window's private messages. The call-script message is the one
// the host sends itself for "pluginok" (kCallScriptMessage).
// wParam: buffer of wide characters for the page URL; lParam: its size in
// characters (low 32 bits). Answer 0.
constexpr u32 WM_PLUGIN_GETPAGEURL = WM_USER + 61;
// wParam: name of a page-script function; lParam: ScriptCallArgs or 0. Answer 0.
constexpr u32 WM_PLUGIN_CALLSCRIPT = kCallScriptMessage;
// Sent once, synchronously, to the top-level window when the control has
// attached to its window; wParam and lParam 0, the answer is ignored.
constexpr u32 WM_PLUGIN_CREATED = WM_USER + 64;

// The class of the parent window under which Backspace and Tab that reach the
// control's window procedure are offered to the game (exact case).
constexpr const wchar_t* kFullScreenClassName = L"ZentuviaFullScreen";

// What the control's window procedure asks of the control and its host. The
// control implements it over its LoaderHost; tests implement it with records.
class ControlWindowTarget
{
public:
    virtual ~ControlWindowTarget() = default;

    // In-place activation of the control (no message).
    virtual void ActivateInPlace() = 0;
    // Offers the message to the game; the game's answer, 0 when not taken.
    virtual s32 ForwardMessage( const WindowMessage& message ) = 0;
    // True while a loader library is loaded or the launcher started.
    virtual bool IsLoaderLoaded() = 0;
    // True when a finished, verified download can be started.
    virtual bool CheckDownload() = 0;
    // Starts the loader (create argument 1).
    virtual void StartLoader() = 0;
    // One step of the game driver and the loading screen.
    virtual void Tick() = 0;
    // Copies the page URL into buffer (size is non-zero).
    virtual void GetPageURL( wchar_t* buffer, u32 size ) = 0;
    // Calls the named page function (name is non-null; args may be null).
    virtual void CallPageScript( const wchar_t* name, ScriptCallArgs* args ) = 0;
    // Hands the message to the window procedure in place before the control's.
    virtual LRESULT CallPreviousWindowProc( HWND window, u32 message, WPARAM wParam, LPARAM lParam ) = 0;
};

// True for Backspace or Tab as a key-down, key-up or character message.
bool IsBackspaceOrTab( u32 message, WPARAM wParam );

// True when the class name of the window's parent is exactly
// kFullScreenClassName (the platform compares class names ignoring case when
// it looks them up; this rule does not).
bool HasFullScreenParent( HWND window );

// The control's window procedure once the control is known: Backspace and Tab
// go to the default window procedure unless the parent is a full-screen
// window; the control's messages drive the target; every other message is
// offered to the game and, when the game does not take it, passed to the
// previous window procedure. Window thread; re-entrant.
LRESULT HandleControlMessage( ControlWindowTarget& target, HWND window, u32 message, WPARAM wParam, LPARAM lParam );

// Makes ownProc the window's procedure and ownData its user data; the values
// they replace go to oldWndProc and oldUserData.
void SubclassWindow( HWND window, WNDPROC ownProc, LONG_PTR ownData, LONG_PTR& oldWndProc, LONG_PTR& oldUserData );

// Passes one message to the previous window procedure (DefWindowProcW when
// there is none) with the subclassing undone for the time of the call: the
// previous procedure and user data are put back, the message is handed on, and
// then ownProc and ownData are put in again. What the previous procedure
// changed of its own procedure or user data during the call becomes the new
// oldWndProc and oldUserData.
LRESULT PassToPreviousWindowProc( HWND window, WNDPROC ownProc, LONG_PTR ownData, LONG_PTR& oldWndProc,
                                  LONG_PTR& oldUserData, u32 message, WPARAM wParam, LPARAM lParam );

// The top-level ancestor by parent links: the last non-null window of the
// chain, the window itself when it has no parent.
HWND GetTopAncestor( HWND window );

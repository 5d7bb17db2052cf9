#include "ControlMessages.h"

#include "Platform/UniqueHandle.h"
#include "ScriptBridge.h"

#include <cwchar>

namespace
{
LRESULT OfferToGame( ControlWindowTarget& target, u32 message, WPARAM wParam, LPARAM lParam )
{
    WindowMessage offered = { message, wParam, lParam };
    return target.ForwardMessage( offered ) != 0 ? 1 : 0;
}
} // namespace

bool IsBackspaceOrTab( u32 message, WPARAM wParam )
{
    if( wParam != VK_BACK && wParam != VK_TAB )
        return false;
    return message == WM_KEYDOWN || message == WM_KEYUP || message == WM_CHAR;
}

bool HasFullScreenParent( HWND window )
{
    wchar_t className[1024] = {};
    if( GetClassNameW( GetParent( window ), className, 1024 ) == 0 )
        return false;
    return wcscmp( className, kFullScreenClassName ) == 0;
}

LRESULT HandleControlMessage( ControlWindowTarget& target, HWND window, u32 message, WPARAM wParam, LPARAM lParam )
{
    // Inside the browser these keys reach the game through the control's
    // pre-translation; here only a full-screen parent lets them through.
    if( IsBackspaceOrTab( message, wParam ) && !HasFullScreenParent( window ) )
        return DefWindowProcW( window, message, wParam, lParam );

    switch( message )
    {
        case WM_SETFOCUS:
            SetFocus( window );
            return 0;
        case WM_PAINT:
        {
            // The window is only validated here; the tick paints it once this paint has ended.
            {
                PaintDc paint( window );
            }
            target.Tick();
            return 0;
        }
        case WM_ERASEBKGND:
            return 1;
        case WM_MOUSEACTIVATE:
            target.ActivateInPlace();
            SetFocus( window );
            return OfferToGame( target, message, wParam, lParam );
        case WM_WINDOWPOSCHANGED:
            return DefWindowProcW( window, message, wParam, lParam );
        case WM_NCPAINT:
            target.Tick();
            return 0;
        case WM_TIMER:
            if( !target.IsLoaderLoaded() && target.CheckDownload() )
                target.StartLoader();
            target.Tick();
            return 0;
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
            SetFocus( window );
            return OfferToGame( target, message, wParam, lParam );
        case WM_PLUGIN_GETPAGEURL:
        {
            u32 size = static_cast<u32>( lParam );
            if( wParam != 0 && size != 0 )
                target.GetPageURL( reinterpret_cast<wchar_t*>( wParam ), size );
            return 0;
        }
        case WM_PLUGIN_CALLSCRIPT:
            if( wParam != 0 )
                target.CallPageScript( reinterpret_cast<const wchar_t*>( wParam ),
                                       reinterpret_cast<ScriptCallArgs*>( lParam ) );
            return 0;
        default:
            break;
    }

    if( OfferToGame( target, message, wParam, lParam ) != 0 )
        return 1;
    return target.CallPreviousWindowProc( window, message, wParam, lParam );
}

void SubclassWindow( HWND window, WNDPROC ownProc, LONG_PTR ownData, LONG_PTR& oldWndProc, LONG_PTR& oldUserData )
{
    oldWndProc = SetWindowLongPtrW( window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>( ownProc ) );
    oldUserData = SetWindowLongPtrW( window, GWLP_USERDATA, ownData );
}

LRESULT PassToPreviousWindowProc( HWND window, WNDPROC ownProc, LONG_PTR ownData, LONG_PTR& oldWndProc,
                                  LONG_PTR& oldUserData, u32 message, WPARAM wParam, LPARAM lParam )
{
    if( oldWndProc == 0 )
        return DefWindowProcW( window, message, wParam, lParam );
    WNDPROC previous = reinterpret_cast<WNDPROC>( oldWndProc );
    SetWindowLongPtrW( window, GWLP_WNDPROC, oldWndProc );
    SetWindowLongPtrW( window, GWLP_USERDATA, oldUserData );
    LRESULT answer = CallWindowProcW( previous, window, message, wParam, lParam );
    SubclassWindow( window, ownProc, ownData, oldWndProc, oldUserData );
    return answer;
}

HWND GetTopAncestor( HWND window )
{
    HWND top = window;
    for( HWND parent = GetParent( top ); parent != _null; parent = GetParent( top ) )
        top = parent;
    return top;
}

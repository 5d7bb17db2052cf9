/* The game loader of the attach benchmark: every export does nothing, and
   the first update already reports the game running, so that the time to the
   first running update is the host's alone. bench/run-attach pads the built
   library to the size it measures. */
#include <windows.h>

#define EXPORT __declspec( dllexport )

EXPORT int _ZentuCreate( HWND window, const wchar_t* a, const wchar_t* b, const wchar_t* c, unsigned int arg )
{
    return 1;
}

EXPORT int _ZentuDelete( HWND window )
{
    return 1;
}

EXPORT int _ZentuSetup( const wchar_t* name, const wchar_t* value )
{
    return 1;
}

EXPORT int _ZentuUpdate( HWND window, unsigned int elapsed )
{
    return 1;
}

EXPORT int _ZentuRender( HWND window )
{
    return 1;
}

EXPORT int _ZentuMessage( HWND window, unsigned int message, WPARAM wParam, LPARAM lParam )
{
    return 0;
}

EXPORT int _ZentuProgress( void )
{
    return 100;
}

#pragma once

#include "Platform/Windows.h"

#include <functional>

// Tests run on loaded machines: a test waits for the state it then asserts,
// never for a fixed time. The bound only turns a hang into a failure, so it is
// generous.
constexpr DWORD kWaitBoundMs = 30000;

// Polls the condition every 10 ms until it holds (true) or the bound has
// passed (false).
inline bool WaitUntil( const std::function<bool()>& condition, DWORD boundMs = kWaitBoundMs )
{
    const ULONGLONG end = GetTickCount64() + boundMs;
    while( !condition() )
    {
        if( GetTickCount64() > end )
            return condition();
        Sleep( 10 );
    }
    return true;
}

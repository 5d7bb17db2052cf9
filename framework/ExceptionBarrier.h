// COM entry points promise not to throw: a C++ exception must never cross
// into the caller's frames. An entry point whose work may allocate or calls
// code that may throw runs that work through ExceptionBarrier.
#pragma once

#include "Platform/Windows.h"

#include <new>

// Runs body (returning an HRESULT) and answers what it answers; an
// exception that leaves body becomes E_OUTOFMEMORY (std::bad_alloc) or
// E_FAIL (anything else). Out-parameters that body has not set yet keep
// what the entry point put there before the call.
template <typename Body>
HRESULT ExceptionBarrier( Body&& body ) noexcept
{
    try
    {
        return body();
    }
    catch( const std::bad_alloc& )
    {
        return E_OUTOFMEMORY;
    }
    catch( ... )
    {
        return E_FAIL;
    }
}

// The HRESULT of the Win32 call that just failed, from GetLastError; E_FAIL
// when the call left no error code (Wine does not always set one, for
// example when a window's WM_CREATE refuses its creation).
inline HRESULT LastErrorResult()
{
    DWORD error = GetLastError();
    return error != ERROR_SUCCESS ? HRESULT_FROM_WIN32( error ) : E_FAIL;
}

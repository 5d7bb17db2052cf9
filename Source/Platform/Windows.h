#pragma once

// The one place that includes the Win32 headers. Everything that needs the
// platform API includes this header instead of <windows.h>. The API version
// (Windows 7) is set once for the whole build, as compile definitions of every
// target: a definition here would come too late for a file that includes a
// standard header first, since mingw-w64 then defines its own newer one.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#if !defined( _WIN32_WINNT ) || _WIN32_WINNT != 0x0601 || !defined( WINVER ) || WINVER != 0x0601 || \
    !defined( NTDDI_VERSION ) || NTDDI_VERSION != 0x06010000
#error "the build sets _WIN32_WINNT, WINVER and NTDDI_VERSION for Windows 7 (0x0601) in every target"
#endif

#include <windows.h>
// Multimedia timer (timeGetTime); WIN32_LEAN_AND_MEAN leaves it out.
#include <mmsystem.h>

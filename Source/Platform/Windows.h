#pragma once

// The one place that includes the Win32 headers. Everything that needs the
// platform API includes this header instead of <windows.h>, so the same
// settings hold in every translation unit.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef _WIN32_WINNT
#define _WIN32_WINNT 0x0601
#endif

#include <windows.h>
// Multimedia timer (timeGetTime); WIN32_LEAN_AND_MEAN leaves it out.
#include <mmsystem.h>

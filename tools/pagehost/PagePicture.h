// Pictures of what a window shows, read back from the window's own device
// context (never drawn for the picture), for the demo. Window thread; GDI+
// is started and shut down inside each call.
#pragma once

#include "Common/Types.h"
#include "Platform/Windows.h"

#include <string>

// Saves the window's client area as it is on screen now as a PNG file.
// False, with the reason in error, when the window cannot be read or the file
// cannot be written.
bool SaveWindowPicture( HWND window, const std::wstring& path, std::wstring& error );

// True when the window's client area shows more than one colour.
bool WindowShowsAnything( HWND window );

// The header of a 32-bit top-down device-independent bitmap of width by
// height pixels: rows from the top, one u32 per pixel (0x00RRGGBB).
BITMAPINFO TopDownBitmapInfo( int width, int height );

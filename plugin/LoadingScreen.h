#pragma once

#include "Common/String.h"
#include "Common/Types.h"
#include "Platform/Windows.h"

class LoaderHost;

// Draws the loading screen of host into dc, a surface of width x height
// pixels: the dark background, the animation's current frame (advanced by
// elapsed milliseconds) in the middle, the download percentage on it and, when
// the host has something to say, its status text below. Needs GDI+ started
// (the host's mGdiplusToken). Window thread only.
void DrawLoadingScreen( LoaderHost& host, HDC dc, s32 width, s32 height, u32 elapsed );

// The percentage drawn on the animation: progress (0 to 1) x 100 as
// "%3.0f%%", so "  0%", " 50%", "100%".
String FormatPercentage( float progress );

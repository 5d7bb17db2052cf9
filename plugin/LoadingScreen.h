#pragma once

#include "Common/Types.h"
#include "Platform/Windows.h"

class LoaderHost;

// Draws the loading screen of host into dc, a surface of width x height
// pixels: the dark background, the animation's current frame (advanced by
// elapsed milliseconds) in the middle, the download percentage on it and, when
// the host has something to say, its status text below. Needs GDI+ started
// (the host's mGdiplusToken). Window thread only.
void DrawLoadingScreen( LoaderHost& host, HDC dc, s32 width, s32 height, u32 elapsed );

#pragma once

// The one door to GDI+ for the plug-in. With WIN32_LEAN_AND_MEAN the platform
// headers leave out the COM declarations that <gdiplus.h> uses, so
// <objidl.h> comes first.
#include "Platform/Windows.h"

#include <objidl.h>

#include <gdiplus.h>

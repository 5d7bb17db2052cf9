#pragma once

#include "Common/String.h"
#include "Platform/Windows.h"

// The process environment variable that tells the controls of one process
// which of them holds a loader library: "[ZentuLoader-%lx]" with the low 32
// bits of the library's module handle in lower-case hexadecimal. Its value is
// the holder's loader path; empty or missing means the library is free.
// A plain function of its argument; any thread.
String GetLoaderMarkerName( HMODULE module );

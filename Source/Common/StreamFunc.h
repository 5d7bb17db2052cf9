#pragma once

#include "Common/Types.h"

// Read or write callback of a byte stream. data is the caller's context;
// size holds on entry the number of bytes wanted (read) or offered (write)
// and on return the number actually read or written. False means failure; a
// read that returns true with size 0 means the end of the input.
typedef bool ( *StreamFunc )( void* data, u8* buffer, u32* size );

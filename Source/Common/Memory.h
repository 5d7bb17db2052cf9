#pragma once

#include "Common/Types.h"

// Blocks from the process heap, and plain byte copy, compare and fill.
//
// Memory::HeapAlloc serves String storage and the LZMA decoder's state only;
// every other object uses the ordinary allocator. All operations may be called
// from any thread: the process heap serialises itself and Memory keeps no lock.
class Memory
{
public:
    // The largest request that is passed to the heap.
    static constexpr u32 kLargestBlock = 0x7FFFFFFE;

    // Returns a new, uncleared block of exactly size bytes, owned by the
    // caller until Memory::HeapFree. A size of 0, or above kLargestBlock,
    // gives null without a report. When the heap has no block, writes the
    // error report "[QV] Out of memory" and the assertion report for
    // "pointer != _null", then returns null.
    static void* HeapAlloc( u32 size );

    // Gives a block from Memory::HeapAlloc back to the heap; null does nothing.
    static void HeapFree( void* block );

    // Copies count bytes front to back. Copying a block onto itself leaves it
    // unchanged; other overlaps are not allowed.
    static void MemCpy( void* destination, const void* source, u32 count );

    // True when the two ranges hold the same count bytes (true for 0 bytes).
    static bool MemEqual( const void* first, const void* second, u32 count );

    // Stores value into count bytes.
    static void MemSet( void* destination, u8 value, u32 count );
};

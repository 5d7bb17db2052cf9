#pragma once

#include "Common/StreamFunc.h"
#include "Common/Types.h"

class MemoryBuffer;

// Reader of the library's compressed-file container: a 20-byte header
//   0  8  magic F7 F4 E4 C8 CA D7 D5 C2
//   8  5  LZMA properties (lc/lp/pb byte, dictionary size u32)
//  13  2  unused
//  15  1  method: 0 = LZMA ("7z"), any other value = zlib ("Zip")
//  16  4  uncompressed size, u32 little-endian
// then one raw LZMA stream (with or without end mark) or one zlib stream.
//
// All operations are static, keep no state between calls and may run on any
// thread on their own arguments. Nothing here writes the format.
class Compression
{
public:
    static constexpr u32 kHeaderSize = 20;

    // Sizes are 32-bit and signed where they are handed on: no container may
    // claim more than this many bytes, and no one-shot output may be larger.
    static constexpr u32 kLargestUnpackedSize = 0x7FFFFFFF;

    // True when size is at least 20 and data starts with the magic; the rest
    // of the header is not examined.
    static bool IsCompressed( const void* data, u32 size );

    // One-shot decoding of input into output. On entry *length is the
    // output's capacity; on return the byte count the decoder reports (on
    // success the bytes produced). properties are the eight header bytes that
    // follow the magic, as they stand in memory; lzma non-zero selects the
    // LZMA decoder (which stops without error at the capacity), zero selects
    // zlib (which fails when the capacity is too small). A decoder error is
    // written as an error report "[ZT] Decompress(7z|Zip) Error Code : %d".
    // True exactly when the decoder reports success. A capacity above
    // kLargestUnpackedSize is refused: false, *length 0, output untouched.
    static bool Decompress( void* output, u32* length, const void* input, u32 inputLength, u64 properties, u32 lzma );

    // Unpacks a buffer that holds a container in place. Data without the
    // header is left as it is and counts as success. On success the buffer
    // owns a new block holding the bytes produced (at most the header's size),
    // cursor at the start, name unchanged; a header size of 0 empties it. On
    // failure the buffer keeps the compressed data untouched; a header size
    // above largest (never more than kLargestUnpackedSize) fails before
    // anything is allocated, and std::bad_alloc comes when a block of a
    // smaller one cannot be had.
    static bool DecompressBuffer( MemoryBuffer& buffer, u32 largest = kLargestUnpackedSize );

    // Unpacks a container pulled through readfunc and pushed through
    // writefunc, in pieces of 65,536 bytes. The caller has checked the header
    // (IsCompressedFile); it is read here with one call asking for 20 bytes,
    // and a header size above largest (never more than kLargestUnpackedSize)
    // fails before anything is written, whatever the method. A stream that
    // would write more than largest bytes in all (a zlib stream may go past
    // the header's size) fails before the write that would pass it.
    // The end of the input ends the stream with success, even when the data
    // stops early; bytes behind the end of a zlib stream are not read, bytes
    // behind the end of an LZMA stream are read and ignored. A failed read or
    // write, a decoder error or a failed allocation gives false, and whatever
    // was written stays with the writer. Nothing is logged; a null argument is
    // reported as a failed assertion and gives false.
    static bool DecompressStream( StreamFunc readfunc, void* readdata, StreamFunc writefunc, void* writedata,
                                  u32 largest = kLargestUnpackedSize );

    // The allocator of the streaming LZMA decoder: blocks on the process heap
    // through Memory::HeapAlloc (size taken as u32) and Memory::HeapFree. The
    // allocator object is not looked at. Only DecompressStream uses them.
    static void* LzmaAlloc( void* allocator, size_t size );
    static void LzmaFree( void* allocator, void* address );
};

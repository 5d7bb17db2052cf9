#pragma once

#include "Common/MemoryBuffer.h"
#include "Common/String.h"
#include "Common/Types.h"

// A MemoryBuffer whose bytes are text in the ANSI code page, UTF-16LE or
// UTF-8. The encoding is found once, from a byte-order mark or a UTF-16LE
// pattern, and then kept: giving the reader other bytes does not reset it.
//
// Reads never touch bytes outside the block; a count beyond the remaining
// bytes is cut to them. Destroyed as a MemoryBuffer (no virtual operations).
// Thread: one thread at a time.
class TextReader : public MemoryBuffer
{
public:
    static constexpr u32 kUnknown = 0xFFFFFFFF;
    static constexpr u32 kAnsi = 0;
    static constexpr u32 kUTF16LE = 1;
    static constexpr u32 kUTF8 = 2;

    TextReader();

    // Sets mEncoding and mBOMSize from the first bytes of the block and moves
    // a cursor at the start past a mark it finds. Nothing without a block.
    // Only FF FE and EF BB BF are marks; a UTF-16 big-endian text reads as ANSI.
    void DetectEncoding();

    // target becomes count characters at the cursor, cut at the first zero:
    // count units for UTF-16LE, count bytes (converted) for ANSI and UTF-8.
    // The cursor advances past what was read. Returns false, target
    // unchanged, for count 0, for an unknown encoding and when no byte
    // remains to read.
    bool ReadChars( String& target, u32 count );

    // Reads all the text behind the cursor (and behind the mark), finding the
    // encoding first while it is unknown. With no byte left, target becomes
    // "" and the result is false. A trailing odd byte of UTF-16LE stays unread.
    bool ReadAll( String& target );

    u32 mEncoding;
    u32 mBOMSize;
};

#pragma once

#include "Common/Types.h"

// Conversions between the library's UTF-16 text and UTF-8 or the process's
// ANSI code page. No state; every operation may run on any thread.
//
// Common arguments:
// - output, size: the caller's buffer and its size in elements (bytes or
//   units), room for the terminator included. With a null output a new block
//   of exactly the result's length + 1 elements is made with new[]; it
//   belongs to the caller, who releases it with delete[]. No allocation
//   happens when a buffer is given.
// - count: how many input elements to convert; kWholeText means up to the
//   terminator.
// - length (may be null): receives the result's length before the
//   terminator.
// - truncated (may be null, UTF-8 only): receives 1 when the result was cut
//   to fit the buffer, else 0.
// A result that does not fit is cut and terminated, never overrun; a buffer
// of size 0 receives nothing, not even a terminator. A null text is reported
// as an assertion and then converted as the empty text.
// Every operation returns output, or the new block.
class StringEncoding
{
public:
    static constexpr u32 kWholeText = 0xFFFFFFFF;

    // The library's own UTF-8 coder: each UTF-16 unit becomes 1 to 3 bytes;
    // a surrogate half is an ordinary unit (a pair gives two 3-byte
    // sequences). The result is cut only at a sequence boundary.
    static char* UnicodeToUTF8( char* output, u32 size, const wchar_t* text, u32 count, u32* length = _null,
                                u8* truncated = _null );

    // Reads 1- to 3-byte sequences up to the first zero byte or count bytes.
    // Invalid input is no error: a byte that cannot begin a sequence is
    // dropped, a sequence cut by the end of the input is dropped, and
    // continuation bytes are taken by position without being tested. No byte
    // past the end of the input is read. At most size - 1 units are written.
    static wchar_t* UTF8ToUnicode( wchar_t* output, u32 size, const char* text, u32 count, u32* length = _null,
                                   u8* truncated = _null );

    // The platform's conversion in the active ANSI code page. With count
    // kWholeText the terminator is converted too (and not counted in
    // length). A result longer than size - 1 elements is cut without notice,
    // possibly inside a double-byte character.
    static char* UnicodeToAnsi( char* output, u32 size, const wchar_t* text, u32 count, u32* length = _null );
    static wchar_t* AnsiToUnicode( wchar_t* output, u32 size, const char* text, u32 count, u32* length = _null );
};

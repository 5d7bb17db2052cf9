#pragma once

#include "Common/Array.h"
#include "Common/String.h"
#include "Common/StringPtr.h"
#include "Common/Types.h"

#include <cstdarg>
#include <cstddef>

// Text operations on wide strings: printf-style formatting, and (in their own
// block) splitting and path parts. All operations are static and may run on
// any thread; none keeps state.
class StringFormatter
{
public:
    // ---- Formatting ----------------------------------------------------------
    //
    // Formats follow the C library's printf conventions for wide text ("%ls"
    // takes a wide text), with two fixed points: the size prefix "l" does not
    // widen an integer ("%ld" and "%lx" take 32-bit values), and "%p" writes
    // 16 upper-case hexadecimal digits without a prefix. Pass a String's text
    // as .Str(), never the String itself. A result that does not fit is cut
    // without notice; nothing is ever written outside the buffer.

    // Size of FormatString's working buffer, terminator included.
    static constexpr u32 kFormatStringUnits = 8192;

    // A new String with the formatted text, cut to its first 8191 units.
    // A null format is reported (assertion) and gives the empty String.
    static String FormatString( const wchar_t* format, ... );

    // Formats into buffer (length units, terminator included): a text longer
    // than length - 1 keeps its first length - 1 units; [length - 1] always
    // holds 0. Returns a StringPtr to the buffer. A null buffer, zero length
    // or null format is reported (assertion) and nothing is formatted; the
    // result is then the shared empty text, or the buffer emptied when it
    // can be written.
    static StringPtr FormatBuffer( wchar_t* buffer, u32 length, const wchar_t* format, ... );
    static StringPtr FormatBufferV( wchar_t* buffer, u32 length, const wchar_t* format, va_list arguments );

    // Hands everything straight to the C library's counted wide formatter:
    // no checks and no forced terminator. Returns the formatter's count
    // (negative when the text did not fit).
    static int FormatBufferRaw( wchar_t* buffer, std::size_t count, const wchar_t* format, va_list arguments );

    // ---- Splitting and path parts --------------------------------------------
    //
    // Every search, comparison and trim here is exact. None reports a failure:
    // a text without the sought character gives the result told below.
    // Path separators are '\\', '/' and ':', tried in that order: the first
    // kind that occurs anywhere in the path is the only one looked for.

    // Splits text at every character of division and appends the pieces to
    // result (which is not emptied first), each trimmed at both ends of the
    // characters of trim. A separator at the start, two in a row, or one at
    // the end give an empty piece; a last piece that trims to empty is left
    // out, and an empty text gives one empty piece. An empty division is
    // reported (assertion); nothing then separates.
    static void SplitString( StringPtr text, Array<String>& result, StringPtr division, StringPtr trim );

    // The path before its last '.' (a '.' of a directory counts too), or the
    // whole path without one.
    static String GetPathWithoutExtension( StringPtr path );

    // The text after the last '.' of the path, or "" without one.
    static String GetExtension( StringPtr path );

    // The text before the last separator (fromEnd true) or the first one
    // (false), or "" without one.
    static String GetDirectory( StringPtr path, bool fromEnd );

    // From just after the last separator (or the start; the start when
    // keepDirectory) to the last '.' at or after that start (or the end; the
    // end when keepExtension).
    static String GetFileName( StringPtr path, bool keepExtension, bool keepDirectory );
};

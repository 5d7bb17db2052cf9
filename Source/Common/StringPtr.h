#pragma once

#include "Common/Types.h"

// The shared empty text: one read-only 0 character, never written or freed.
// Every empty String and every StringPtr made from null points at it.
extern const wchar_t kEmptyText[1];

// A number read from text; ValueCast yields it.
class HexValue
{
public:
    explicit HexValue( u32 value ) : mValue( value ) {}

    u32 mValue;
};

inline u32 ValueCast( HexValue value )
{
    return value.mValue;
}

// Non-owning reference to a constant, 0-terminated wide text; one pointer
// wide, passed by value. It is never null (null becomes the shared empty
// text). The text must outlive the StringPtr and must not change while an
// operation reads it. No operation allocates, reports or keeps state, so all
// may run on any thread.
//
// Indexes and counts are u32 characters; searches return kNotFound when the
// text holds no match. caseSensitive false folds only 'A'..'Z' onto 'a'..'z'.
class StringPtr
{
public:
    static constexpr u32 kNotFound = 0xFFFFFFFF;
    static constexpr u32 kWholeText = 0xFFFFFFFF;

    StringPtr( const wchar_t* text = _null ) : mString( text != _null ? text : kEmptyText ) {}

    // The wrapped text, never null.
    const wchar_t* Str() const { return mString; }

    // Characters before the terminator.
    u32 Length() const;
    static u32 Length( const wchar_t* text );

    // count below kWholeText: writes the source's characters up to its end or
    // count, pads with 0 up to count and stores 0 at [count] (the destination
    // holds count + 1 characters). kWholeText copies the source and its
    // terminator. Returns destination; nothing is checked.
    static wchar_t* CopyString( wchar_t* destination, StringPtr source, u32 count );

    bool EqualsIgnoreCase( StringPtr other ) const;

    // Exact: -1, 0 or 1 by the first differing unsigned 16-bit unit (a leading
    // part is the smaller). Folded: the difference of the first differing
    // folded units, or 0.
    s32 Compare( StringPtr other, bool caseSensitive ) const;

    // The character 0 and the empty substring are never found.
    u32 SearchL2R( wchar_t character, bool caseSensitive ) const;
    u32 SearchL2R( StringPtr substring, bool caseSensitive ) const;
    u32 SearchR2L( wchar_t character, bool caseSensitive ) const;

    // True when the text begins with prefix; an empty prefix gives false.
    bool StartsWith( StringPtr prefix, bool caseSensitive ) const;

    // Reads text as an unsigned base-16 number as the C library's wcstoul
    // does (blanks, sign, optional "0x"); no digits give 0, a value beyond
    // 32 bits gives 0xFFFFFFFF.
    static HexValue ToHexNumber( StringPtr text );

    // Exact comparison; null is read as the empty text.
    bool operator==( StringPtr other ) const { return Compare( other, true ) == 0; }
    bool operator!=( StringPtr other ) const { return Compare( other, true ) != 0; }

    // Unchecked: index must be at most Length() (the terminator may be read).
    wchar_t operator[]( u32 index ) const { return mString[index]; }

private:
    const wchar_t* mString;
};

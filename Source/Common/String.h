#pragma once

#include "Common/StringPtr.h"
#include "Common/Types.h"

// The library's owning wide text. Storage comes from Memory::HeapAlloc and is
// sized exactly (count + 1 characters, no growth factor); a block is never
// shrunk and is owned by this String alone (no sharing). A String without a
// block (mSize 0) points at the shared empty text. Every way of giving a
// String a new text goes through String::Copy.
//
// Counts and indexes are u32 characters; kWholeText means up to the
// terminator. Out-of-range positions are ignored, over-long counts are cut.
// A String is used by one thread at a time.
//
// When the heap has no block (Memory::HeapAlloc reports it), String::Copy
// leaves the String empty and String::Insert leaves the text as it was;
// nothing is written through a missing block and the caller is not told.
class String
{
public:
    static constexpr u32 kWholeText = 0xFFFFFFFF;

    String();
    String( StringPtr text, u32 count = kWholeText );
    String( const wchar_t* text, u32 count = kWholeText );
    String( const String& other );
    ~String();

    String& operator=( StringPtr text );
    String& operator=( const wchar_t* text );
    String& operator=( const String& other );

    // Replaces the text with count characters of text (all of them, even 0s
    // among them) and a terminator; mLength then counts up to the first 0.
    // Count 0 frees the block. The text must not lie inside this String's
    // block unless it is the String's own text (self-assignment).
    String& Copy( StringPtr text, u32 count );

    // Inserts count characters of text before index (index == mLength
    // appends; beyond that nothing happens). The text must not lie inside
    // this String's block.
    String& Insert( u32 index, StringPtr text, u32 count );

    // Removes count characters from index, in place.
    String& Remove( u32 index, u32 count );

    // Remove leading or trailing characters that occur in set (or equal
    // character). An empty set and the character 0 match nothing.
    String& TrimLeft( StringPtr set, bool caseSensitive );
    String& TrimRight( StringPtr set, bool caseSensitive );
    String& TrimLeft( wchar_t character, bool caseSensitive );
    String& TrimRight( wchar_t character, bool caseSensitive );

    // Replaces every non-overlapping occurrence of what, left to right; the
    // inserted text is never searched again. An empty what replaces nothing.
    String& Replace( StringPtr what, StringPtr with, bool caseSensitive );

    // New Strings; this String is unchanged.
    String SubString( u32 start, u32 count ) const;
    String BeforeFirst( wchar_t character ) const;

    const wchar_t* Str() const { return mBuffer; }
    u32 Length() const { return mLength; }
    operator StringPtr() const { return StringPtr( mBuffer ); }

    // Exact comparison of the texts; null is read as the empty text.
    bool operator==( StringPtr other ) const { return StringPtr( mBuffer ) == other; }
    bool operator!=( StringPtr other ) const { return StringPtr( mBuffer ) != other; }

    // Read them freely; only String's own operations write them.
    wchar_t* mBuffer; // never null; 0 at [mLength]
    u32 mLength;      // characters before the terminator
    u32 mSize;        // characters in the owned block; 0 = no block
};

// left's text followed by right's (null is read as the empty text).
String operator+( const String& left, const wchar_t* right );

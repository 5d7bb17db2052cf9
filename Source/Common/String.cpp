#include "Common/String.h"

#include "Common/Memory.h"

#include <cstring>

namespace
{
wchar_t* EmptyText()
{
    // Only ever read: every writing path first gives the String a block.
    return const_cast<wchar_t*>( kEmptyText );
}

// A block of characters from the heap, or null (reported by Memory) when the
// heap has none. Counts whose byte size is beyond what Memory hands out are
// refused there too.
wchar_t* AllocateCharacters( u64 characters )
{
    u64 bytes = characters * sizeof( wchar_t );
    if( bytes > 0xFFFFFFFFu )
        bytes = 0xFFFFFFFFu;
    return static_cast<wchar_t*>( Memory::HeapAlloc( static_cast<u32>( bytes ) ) );
}
} // namespace

String::String() : mBuffer( EmptyText() ), mLength( 0 ), mSize( 0 ) {}

String::String( StringPtr text, u32 count ) : String()
{
    Copy( text, count );
}

String::String( const wchar_t* text, u32 count ) : String()
{
    Copy( StringPtr( text ), count );
}

String::String( const String& other ) : String()
{
    Copy( StringPtr( other.mBuffer ), other.mLength );
}

String::~String()
{
    if( mSize != 0 )
        Memory::HeapFree( mBuffer );
}

String& String::operator=( StringPtr text )
{
    return Copy( text, kWholeText );
}

String& String::operator=( const wchar_t* text )
{
    return Copy( StringPtr( text ), kWholeText );
}

String& String::operator=( const String& other )
{
    return Copy( StringPtr( other.mBuffer ), other.mLength );
}

String& String::Copy( StringPtr text, u32 count )
{
    const wchar_t* source = text.Str();
    if( count == kWholeText )
        count = text.Length();

    if( count == 0 || static_cast<u64>( mSize ) < static_cast<u64>( count ) + 1 )
    {
        if( mSize != 0 )
            Memory::HeapFree( mBuffer );
        mBuffer = EmptyText();
        mLength = 0;
        mSize = 0;
        if( count == 0 )
            return *this;

        wchar_t* block = AllocateCharacters( static_cast<u64>( count ) + 1 );
        if( block == _null )
        {
            // Out of memory: the String stays empty.
            return *this;
        }
        mBuffer = block;
        mSize = count + 1;
    }

    // All count characters are copied, 0s among them included.
    Memory::MemCpy( mBuffer, source, count * sizeof( wchar_t ) );
    mBuffer[count] = 0;
    mLength = StringPtr::Length( mBuffer );
    return *this;
}

String& String::Insert( u32 index, StringPtr text, u32 count )
{
    if( index > mLength )
        return *this;

    u32 inserted = count == kWholeText ? text.Length() : count;
    u64 newLength = static_cast<u64>( mLength ) + inserted;
    u32 tail = mLength - index;

    if( static_cast<u64>( mSize ) >= newLength + 1 )
    {
        std::memmove( mBuffer + index + inserted, mBuffer + index, tail * sizeof( wchar_t ) );
    }
    else
    {
        // A String without a block gets one here even for an empty insert,
        // so the shared empty text is never written.
        wchar_t* block = AllocateCharacters( newLength + 1 );
        if( block == _null )
        {
            // Out of memory: the text stays as it was.
            return *this;
        }
        Memory::MemCpy( block, mBuffer, index * sizeof( wchar_t ) );
        Memory::MemCpy( block + index + inserted, mBuffer + index, tail * sizeof( wchar_t ) );
        if( mSize != 0 )
            Memory::HeapFree( mBuffer );
        mBuffer = block;
        mSize = static_cast<u32>( newLength + 1 );
    }

    Memory::MemCpy( mBuffer + index, text.Str(), inserted * sizeof( wchar_t ) );
    mLength = static_cast<u32>( newLength );
    mBuffer[mLength] = 0;
    return *this;
}

String& String::Remove( u32 index, u32 count )
{
    if( index >= mLength )
        return *this;

    u32 rest = mLength - index;
    if( count == kWholeText || count > rest )
        count = rest;
    if( count == 0 )
        return *this;

    // The terminator moves down with the tail.
    std::memmove( mBuffer + index, mBuffer + index + count, ( rest - count + 1 ) * sizeof( wchar_t ) );
    mLength -= count;
    return *this;
}

String& String::TrimLeft( StringPtr set, bool caseSensitive )
{
    u32 count = 0;
    while( count < mLength && set.SearchL2R( mBuffer[count], caseSensitive ) != StringPtr::kNotFound )
        ++count;
    return Remove( 0, count );
}

String& String::TrimRight( StringPtr set, bool caseSensitive )
{
    u32 count = 0;
    while( count < mLength && set.SearchL2R( mBuffer[mLength - 1 - count], caseSensitive ) != StringPtr::kNotFound )
        ++count;
    return count != 0 ? Remove( mLength - count, count ) : *this;
}

String& String::TrimLeft( wchar_t character, bool caseSensitive )
{
    // A one-character set; the character 0 makes it empty, matching nothing.
    const wchar_t set[2] = { character, 0 };
    return TrimLeft( StringPtr( set ), caseSensitive );
}

String& String::TrimRight( wchar_t character, bool caseSensitive )
{
    const wchar_t set[2] = { character, 0 };
    return TrimRight( StringPtr( set ), caseSensitive );
}

String& String::Replace( StringPtr what, StringPtr with, bool caseSensitive )
{
    u32 whatLength = what.Length();
    u32 withLength = with.Length();
    u32 position = 0;
    for( ;; )
    {
        u32 found = StringPtr( mBuffer + position ).SearchL2R( what, caseSensitive );
        if( found == StringPtr::kNotFound )
            break;
        u32 at = position + found;
        Remove( at, whatLength );
        u32 before = mLength;
        Insert( at, with, kWholeText );
        // Out of memory: the replacement is missing, and searching on past it
        // would start beyond the end of the text.
        if( mLength != before + withLength )
            break;
        position = at + withLength;
    }
    return *this;
}

String String::SubString( u32 start, u32 count ) const
{
    if( start >= mLength )
        return String();
    u32 rest = mLength - start;
    if( count == kWholeText || count > rest )
        count = rest;
    return String( StringPtr( mBuffer + start ), count );
}

String String::BeforeFirst( wchar_t character ) const
{
    u32 found = StringPtr( mBuffer ).SearchL2R( character, true );
    if( found == StringPtr::kNotFound )
        return String( *this );
    return String( StringPtr( mBuffer ), found );
}

String operator+( const String& left, const wchar_t* right )
{
    StringPtr tail( right );
    String result;
    if( left.mLength == 0 && tail.Length() == 0 )
        return result;
    result.Copy( StringPtr( left.mBuffer ), left.mLength );
    // Copy left nothing behind when it failed; appending then would give a
    // text without its head.
    if( result.mLength != left.mLength )
        return result;
    result.Insert( result.mLength, tail, String::kWholeText );
    return result;
}

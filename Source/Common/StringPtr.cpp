#include "Common/StringPtr.h"

#include <cwchar>

const wchar_t kEmptyText[1] = { 0 };

namespace
{
// Only 'A'..'Z' fold; every other unit, ASCII or not, stays as it is.
inline u32 Fold( wchar_t character, bool caseSensitive )
{
    u32 unit = static_cast<u16>( character );
    if( !caseSensitive && unit >= L'A' && unit <= L'Z' )
        unit += 32;
    return unit;
}
} // namespace

u32 StringPtr::Length() const
{
    return Length( mString );
}

u32 StringPtr::Length( const wchar_t* text )
{
    if( text == _null )
        return 0;
    u32 length = 0;
    while( text[length] != 0 )
        ++length;
    return length;
}

wchar_t* StringPtr::CopyString( wchar_t* destination, StringPtr source, u32 count )
{
    const wchar_t* text = source.mString;
    u32 index = 0;
    if( count == kWholeText )
    {
        do
        {
            destination[index] = text[index];
        } while( text[index++] != 0 );
        return destination;
    }

    for( ; index < count && text[index] != 0; ++index )
        destination[index] = text[index];
    for( ; index < count; ++index )
        destination[index] = 0;
    destination[count] = 0;
    return destination;
}

bool StringPtr::EqualsIgnoreCase( StringPtr other ) const
{
    return Compare( other, false ) == 0;
}

s32 StringPtr::Compare( StringPtr other, bool caseSensitive ) const
{
    for( u32 index = 0;; ++index )
    {
        u32 own = Fold( mString[index], caseSensitive );
        u32 theirs = Fold( other.mString[index], caseSensitive );
        if( own != theirs )
        {
            if( caseSensitive )
                return own < theirs ? -1 : 1;
            return static_cast<s32>( own ) - static_cast<s32>( theirs );
        }
        if( own == 0 )
            return 0;
    }
}

u32 StringPtr::SearchL2R( wchar_t character, bool caseSensitive ) const
{
    if( character == 0 )
        return kNotFound;
    u32 wanted = Fold( character, caseSensitive );
    for( u32 index = 0; mString[index] != 0; ++index )
        if( Fold( mString[index], caseSensitive ) == wanted )
            return index;
    return kNotFound;
}

u32 StringPtr::SearchL2R( StringPtr substring, bool caseSensitive ) const
{
    const wchar_t* wanted = substring.mString;
    if( wanted[0] == 0 )
        return kNotFound;
    for( u32 start = 0; mString[start] != 0; ++start )
    {
        for( u32 offset = 0;; ++offset )
        {
            if( wanted[offset] == 0 )
                return start;
            wchar_t unit = mString[start + offset];
            // No later start can hold the substring once the text has ended.
            if( unit == 0 )
                return kNotFound;
            if( Fold( unit, caseSensitive ) != Fold( wanted[offset], caseSensitive ) )
                break;
        }
    }
    return kNotFound;
}

u32 StringPtr::SearchR2L( wchar_t character, bool caseSensitive ) const
{
    if( character == 0 )
        return kNotFound;
    u32 wanted = Fold( character, caseSensitive );
    for( u32 index = Length(); index > 0; --index )
        if( Fold( mString[index - 1], caseSensitive ) == wanted )
            return index - 1;
    return kNotFound;
}

bool StringPtr::StartsWith( StringPtr prefix, bool caseSensitive ) const
{
    const wchar_t* wanted = prefix.mString;
    if( wanted[0] == 0 )
        return false;
    for( u32 index = 0;; ++index )
    {
        if( mString[index] == 0 )
            return wanted[index] == 0;
        if( wanted[index] == 0 )
            return true;
        if( Fold( mString[index], caseSensitive ) != Fold( wanted[index], caseSensitive ) )
            return false;
    }
}

HexValue StringPtr::ToHexNumber( StringPtr text )
{
    // unsigned long is 32 bits on this target, so overflow already gives
    // 0xFFFFFFFF as the C library defines it.
    static_assert( sizeof( unsigned long ) == sizeof( u32 ), "wcstoul must read 32-bit values" );
    return HexValue( static_cast<u32>( std::wcstoul( text.mString, _null, 16 ) ) );
}

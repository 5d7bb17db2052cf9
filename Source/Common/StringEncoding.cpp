#include "Common/StringEncoding.h"

#include "Common/Log.h"
#include "Platform/CodePage.h"

namespace
{

const wchar_t kSourcePath[] = L"..\\..\\Source\\Common\\StringEncoding";

u32 UTF8Bytes( wchar_t unit )
{
    if( unit < 0x80 )
        return 1;
    if( unit < 0x800 )
        return 2;
    return 3;
}

// Bytes of the sequence that lead begins, or 0 for a byte that cannot begin
// one (a continuation byte, or a lead of a 4-byte or longer form).
u32 SequenceBytes( unsigned char lead )
{
    if( lead < 0x80 )
        return 1;
    if( ( lead & 0xE0 ) == 0xC0 )
        return 2;
    if( ( lead & 0xF0 ) == 0xE0 )
        return 3;
    return 0;
}

// True when the n bytes from position are all inside the input: before
// count and before its first zero byte. Reads no byte past that end.
bool IsInInput( const unsigned char* input, u32 count, u32 position, u32 n )
{
    for( u32 i = 0; i < n; ++i )
        if( position + i >= count || input[position + i] == 0 )
            return false;
    return true;
}

// The conversions between the ANSI code page and UTF-16: text through convert
// into output (cut to size - 1 units), or into a new array when output is
// null; always terminated.
template <typename From, typename To>
To* ConvertCodePage( To* output, u32 size, const From* text, u32 count, u32* length,
                     u32 ( *convert )( const From*, u32, To*, u32 ) )
{
    if( output != _null && size == 0 )
    {
        if( length != _null )
            *length = 0;
        return output;
    }

    u32 needed = convert( text, count, _null, 0 );
    if( output != _null )
    {
        if( needed > size - 1 )
            needed = size - 1;
    }
    else
    {
        output = new To[needed + 1];
    }
    if( needed != 0 )
        convert( text, count, output, needed );
    output[needed] = 0;

    if( length != _null )
        *length = ( needed != 0 && output[needed - 1] == 0 ) ? needed - 1 : needed;
    return output;
}

} // namespace

wchar_t* StringEncoding::AnsiToUnicode( wchar_t* output, u32 size, const char* str, u32 count, u32* length )
{
    LIB_ASSERT( str != _null, kSourcePath, 15 );
    return ConvertCodePage( output, size, str != _null ? str : "", count, length, &CodePage::AnsiToWide );
}

char* StringEncoding::UnicodeToAnsi( char* output, u32 size, const wchar_t* str, u32 count, u32* length )
{
    LIB_ASSERT( str != _null, kSourcePath, 60 );
    return ConvertCodePage( output, size, str != _null ? str : L"", count, length, &CodePage::WideToAnsi );
}

wchar_t* StringEncoding::UTF8ToUnicode( wchar_t* output, u32 size, const char* str, u32 count, u32* length,
                                        u8* truncated )
{
    LIB_ASSERT( str != _null, kSourcePath, 100 );
    const char* text = ( str != _null ) ? str : "";
    if( output == _null )
        size = 0xFFFFFFFF;
    if( truncated != _null )
        *truncated = 0;

    const unsigned char* input = reinterpret_cast<const unsigned char*>( text );

    // Counting pass. A sequence that reaches the end of the input is cut, and
    // every byte after its lead belongs to it, so the walk ends there.
    u32 characters = 0;
    for( u32 position = 0; IsInInput( input, count, position, 1 ); )
    {
        u32 n = SequenceBytes( input[position] );
        if( n == 0 )
        {
            ++position;
            continue;
        }
        if( !IsInInput( input, count, position + 1, n - 1 ) )
            break;
        ++characters;
        position += n;
    }

    u32 limit = ( size == 0 ) ? 0 : size - 1;
    if( characters > limit )
    {
        characters = limit;
        if( truncated != _null )
            *truncated = 1;
    }

    if( output == _null )
        output = new wchar_t[characters + 1];

    // Decoding pass: the walk of the counting pass, stopped after the counted
    // characters, so it never reaches a cut sequence.
    u32 position = 0;
    for( u32 produced = 0; produced < characters; )
    {
        unsigned char lead = input[position];
        u32 n = SequenceBytes( lead );
        if( n == 1 )
        {
            output[produced++] = lead;
        }
        else if( n == 2 )
        {
            output[produced++] = static_cast<wchar_t>( ( ( lead & 0x1F ) << 6 ) | ( input[position + 1] & 0x3F ) );
        }
        else if( n == 3 )
        {
            output[produced++] = static_cast<wchar_t>(
                ( ( lead & 0x0F ) << 12 ) | ( ( input[position + 1] & 0x3F ) << 6 ) | ( input[position + 2] & 0x3F ) );
        }
        position += ( n == 0 ) ? 1 : n;
    }

    if( size != 0 )
        output[characters] = 0;
    if( length != _null )
        *length = characters;
    return output;
}

char* StringEncoding::UnicodeToUTF8( char* output, u32 size, const wchar_t* str, u32 count, u32* length, u8* truncated )
{
    LIB_ASSERT( str != _null, kSourcePath, 179 );
    const wchar_t* text = ( str != _null ) ? str : L"";
    if( output == _null )
        size = 0xFFFFFFFF;
    if( truncated != _null )
        *truncated = 0;

    // Measuring pass: stop before a unit whose sequence would leave no room
    // for the terminator, so the result never ends in a partial sequence.
    u32 units = 0;
    u64 bytes = 0;
    for( ; units < count && text[units] != 0; ++units )
    {
        u32 n = UTF8Bytes( text[units] );
        if( bytes + n >= size )
        {
            if( truncated != _null )
                *truncated = 1;
            break;
        }
        bytes += n;
    }

    if( output == _null )
        output = new char[bytes + 1];

    unsigned char* out = reinterpret_cast<unsigned char*>( output );
    for( u32 i = 0; i < units; ++i )
    {
        u32 unit = static_cast<u16>( text[i] );
        u32 n = UTF8Bytes( text[i] );
        if( n == 1 )
        {
            *out++ = static_cast<unsigned char>( unit );
        }
        else if( n == 2 )
        {
            *out++ = static_cast<unsigned char>( 0xC0 | ( unit >> 6 ) );
            *out++ = static_cast<unsigned char>( 0x80 | ( unit & 0x3F ) );
        }
        else
        {
            *out++ = static_cast<unsigned char>( 0xE0 | ( unit >> 12 ) );
            *out++ = static_cast<unsigned char>( 0x80 | ( ( unit >> 6 ) & 0x3F ) );
            *out++ = static_cast<unsigned char>( 0x80 | ( unit & 0x3F ) );
        }
    }

    if( size != 0 )
        *out = 0;
    if( length != _null )
        *length = static_cast<u32>( bytes );
    return output;
}

#include "Common/StringEncoding.h"

#include "AssertCapture.h"
#include "Platform/Windows.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{

const u32 kWhole = StringEncoding::kWholeText;

// Marks the bytes or units that a conversion must leave alone.
const char kUntouched = '\x5A';

std::string Bytes( std::initializer_list<int> values )
{
    std::string bytes;
    for( int value : values )
        bytes.push_back( static_cast<char>( value ) );
    return bytes;
}

TEST( StringEncodingTest, EncodesUnitsAsOneToThreeBytes )
{
    struct Case
    {
        std::wstring text;
        std::string bytes;
    };
    const Case cases[] = {
        { L"A", "A" },
        { L"\x00E9", Bytes( { 0xC3, 0xA9 } ) },
        { L"\x007F\x0080\x07FF\x0800\xFFFF",
          Bytes( { 0x7F, 0xC2, 0x80, 0xDF, 0xBF, 0xE0, 0xA0, 0x80, 0xEF, 0xBF, 0xBF } ) },
        { L"\x20AC", Bytes( { 0xE2, 0x82, 0xAC } ) },
        // A pair outside the basic plane: each half is a 3-byte sequence.
        { L"\xD83D\xDE00", Bytes( { 0xED, 0xA0, 0xBD, 0xED, 0xB8, 0x80 } ) },
        { L"", "" },
    };
    for( const Case& c : cases )
    {
        u32 length = 99;
        u8 truncated = 9;
        char* encoded = StringEncoding::UnicodeToUTF8( _null, 0, c.text.c_str(), kWhole, &length, &truncated );
        EXPECT_EQ( c.bytes, std::string( encoded ) );
        EXPECT_EQ( c.bytes.size(), length );
        EXPECT_EQ( truncated, 0 );
        delete[] encoded;

        // And back to the same units.
        wchar_t* decoded = StringEncoding::UTF8ToUnicode( _null, 0, c.bytes.c_str(), kWhole, &length, &truncated );
        EXPECT_EQ( c.text, std::wstring( decoded ) );
        EXPECT_EQ( c.text.size(), length );
        EXPECT_EQ( truncated, 0 );
        delete[] decoded;
    }
}

TEST( StringEncodingTest, EncodingIsCutAtASequenceBoundaryWithRoomForTheTerminator )
{
    struct Case
    {
        std::wstring text;
        u32 size;
        u32 count;
        std::string expected;
        u8 truncated;
    };
    const Case cases[] = {
        { L"abc", 3, kWhole, "ab", 1 },
        { L"abc", 4, kWhole, "abc", 0 },
        { L"\x20AC"
          L"x",
          4, kWhole, Bytes( { 0xE2, 0x82, 0xAC } ), 1 },
        { L"\x20AC"
          L"x",
          3, kWhole, "", 1 },
        { L"abcd", 16, 2, "ab", 0 },
        { L"ab", 16, 0, "", 0 },
        { L"", 1, kWhole, "", 0 },
    };
    for( const Case& c : cases )
    {
        char buffer[17];
        std::memset( buffer, kUntouched, sizeof( buffer ) );
        u32 length = 99;
        u8 truncated = 9;
        char* result = StringEncoding::UnicodeToUTF8( buffer, c.size, c.text.c_str(), c.count, &length, &truncated );
        EXPECT_EQ( buffer, result );
        EXPECT_EQ( std::string( buffer, length ), c.expected ) << c.size;
        EXPECT_EQ( c.expected.size(), length );
        EXPECT_EQ( buffer[length], 0 );
        EXPECT_EQ( buffer[c.size], kUntouched );
        EXPECT_EQ( c.truncated, truncated ) << c.size;
    }
}

TEST( StringEncodingTest, DecodesInvalidInputWithoutError )
{
    struct Case
    {
        const char* name;
        std::string bytes;
        u32 count;
        std::wstring expected;
    };
    const Case cases[] = {
        { "4-byte form vanishes", Bytes( { 0xF0, 0x9F, 0x98, 0x80 } ), kWhole, L"" },
        { "4-byte form inside", Bytes( { 'a', 0xF0, 0x9F, 0x98, 0x80, 'b' } ), kWhole, L"ab" },
        { "stray continuation", Bytes( { 0x80, 'a', 'b' } ), kWhole, L"ab" },
        { "cut 3-byte sequence", Bytes( { 'a', 0xE4, 0xB8 } ), kWhole, L"a" },
        { "sequence cut by the count", Bytes( { 'a', 'b', 0xC3, 0xA9 } ), 3, L"ab" },
        { "cut sequence swallows the rest", Bytes( { 'a', 0xE4, 'b' } ), kWhole, L"a" },
        { "cut by a zero byte", Bytes( { 'a', 0xC3, 0, 'b' } ), 4, L"a" },
        { "continuation taken by position", Bytes( { 0xC3, 'A' } ), kWhole, L"\x00C1" },
        { "invalid leads", Bytes( { 0xF8, 0xFF, 0xBF, 'z' } ), kWhole, L"z" },
        { "count stops before zero", Bytes( { 'a', 'b', 'c' } ), 2, L"ab" },
        { "zero byte ends before count", Bytes( { 'a', 0, 'c' } ), 3, L"a" },
    };
    for( const Case& c : cases )
    {
        u32 length = 99;
        u8 truncated = 9;
        wchar_t* decoded = StringEncoding::UTF8ToUnicode( _null, 0, c.bytes.data(), c.count, &length, &truncated );
        EXPECT_EQ( std::wstring( decoded ), c.expected ) << c.name;
        EXPECT_EQ( c.expected.size(), length ) << c.name;
        EXPECT_EQ( truncated, 0 ) << c.name;
        delete[] decoded;
    }
}

TEST( StringEncodingTest, OverlongFormsDecodeToTheirValue )
{
    const std::string bytes = Bytes( { 'a', 0xC0, 0x80, 'b' } );
    u32 length = 0;
    wchar_t* decoded = StringEncoding::UTF8ToUnicode( _null, 0, bytes.c_str(), kWhole, &length );
    ASSERT_EQ( length, 3u );
    EXPECT_EQ( decoded[0], L'a' );
    EXPECT_EQ( decoded[1], 0 );
    EXPECT_EQ( decoded[2], L'b' );
    EXPECT_EQ( decoded[3], 0 );
    delete[] decoded;
}

// Input that ends right before a page the process may not touch, so that a
// read past the given count faults instead of going unnoticed.
class GuardedInput
{
public:
    GuardedInput()
    {
        SYSTEM_INFO info;
        ::GetSystemInfo( &info );
        mPageSize = info.dwPageSize;
        mBlock = static_cast<char*>( ::VirtualAlloc( _null, 2 * mPageSize, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE ) );
        DWORD old = 0;
        ::VirtualProtect( mBlock + mPageSize, mPageSize, PAGE_NOACCESS, &old );
    }

    ~GuardedInput() { ::VirtualFree( mBlock, 0, MEM_RELEASE ); }

    GuardedInput( const GuardedInput& ) = delete;
    GuardedInput& operator=( const GuardedInput& ) = delete;

    // Copies bytes so that their last one is the last readable byte.
    const char* Place( const std::string& bytes )
    {
        char* start = mBlock + mPageSize - bytes.size();
        std::memcpy( start, bytes.data(), bytes.size() );
        return start;
    }

    const wchar_t* Place( const std::wstring& units )
    {
        char* start = mBlock + mPageSize - units.size() * sizeof( wchar_t );
        std::memcpy( start, units.data(), units.size() * sizeof( wchar_t ) );
        return reinterpret_cast<const wchar_t*>( start );
    }

    bool IsReady() const { return mBlock != _null; }

private:
    char* mBlock = _null;
    DWORD mPageSize = 0;
};

TEST( StringEncodingTest, UnterminatedInputIsNeverReadPastItsCount )
{
    GuardedInput guarded;
    ASSERT_TRUE( guarded.IsReady() );

    struct Case
    {
        std::string bytes;
        std::wstring expected;
    };
    const Case cases[] = {
        { Bytes( { 'a', 0xE4, 0xB8 } ), L"a" }, { Bytes( { 'a', 0xE4 } ), L"a" },
        { Bytes( { 'a', 0xC3 } ), L"a" },       { Bytes( { 'a', 0xF0, 0x9F } ), L"a" },
        { Bytes( { 'a', 0x80 } ), L"a" },       { Bytes( { 'a', 0xE2, 0x82, 0xAC } ), L"a\x20AC" },
    };
    for( const Case& c : cases )
    {
        const char* input = guarded.Place( c.bytes );
        u32 length = 99;
        wchar_t* decoded =
            StringEncoding::UTF8ToUnicode( _null, 0, input, static_cast<u32>( c.bytes.size() ), &length );
        EXPECT_EQ( std::wstring( decoded ), c.expected );
        EXPECT_EQ( c.expected.size(), length );
        delete[] decoded;

        wchar_t units[8];
        StringEncoding::UTF8ToUnicode( units, 8, input, static_cast<u32>( c.bytes.size() ), &length );
        EXPECT_EQ( std::wstring( units ), c.expected );
    }

    const std::wstring text = L"ab\x20AC";
    u32 length = 99;
    char* encoded = StringEncoding::UnicodeToUTF8( _null, 0, guarded.Place( text ), 3, &length );
    EXPECT_EQ( Bytes( { 'a', 'b', 0xE2, 0x82, 0xAC } ), std::string( encoded ) );
    EXPECT_EQ( length, 5u );
    delete[] encoded;
}

TEST( StringEncodingTest, DecodingIsCutAtSizeLessOneUnits )
{
    struct Case
    {
        u32 size;
        std::wstring expected;
        u8 truncated;
    };
    const Case cases[] = {
        { 4, L"abc", 1 },
        { 7, L"abcdef", 0 },
        { 1, L"", 1 },
    };
    for( const Case& c : cases )
    {
        wchar_t buffer[8];
        std::fill( buffer, buffer + 8, L'\x5A5A' );
        u32 length = 99;
        u8 truncated = 9;
        wchar_t* result = StringEncoding::UTF8ToUnicode( buffer, c.size, "abcdef", kWhole, &length, &truncated );
        EXPECT_EQ( buffer, result );
        EXPECT_EQ( std::wstring( buffer ), c.expected );
        EXPECT_EQ( c.expected.size(), length );
        EXPECT_EQ( c.truncated, truncated );
        EXPECT_EQ( buffer[c.size], L'\x5A5A' );
    }
}

TEST( StringEncodingTest, ABufferOfSizeZeroReceivesNothing )
{
    char bytes[2] = { kUntouched, kUntouched };
    wchar_t units[2] = { L'\x5A5A', L'\x5A5A' };
    u32 length = 99;
    u8 truncated = 9;

    StringEncoding::UnicodeToUTF8( bytes, 0, L"abc", kWhole, &length, &truncated );
    EXPECT_EQ( bytes[0], kUntouched );
    EXPECT_EQ( length, 0u );
    EXPECT_EQ( truncated, 1 );

    StringEncoding::UTF8ToUnicode( units, 0, "abc", kWhole, &length, &truncated );
    EXPECT_EQ( units[0], L'\x5A5A' );
    EXPECT_EQ( length, 0u );
    EXPECT_EQ( truncated, 1 );

    // Nothing to convert: nothing was cut.
    StringEncoding::UTF8ToUnicode( units, 0, "", kWhole, &length, &truncated );
    EXPECT_EQ( truncated, 0 );

    length = 99;
    StringEncoding::UnicodeToAnsi( bytes, 0, L"abc", kWhole, &length );
    EXPECT_EQ( bytes[0], kUntouched );
    EXPECT_EQ( length, 0u );

    length = 99;
    StringEncoding::AnsiToUnicode( units, 0, "abc", kWhole, &length );
    EXPECT_EQ( units[0], L'\x5A5A' );
    EXPECT_EQ( length, 0u );
}

TEST( StringEncodingTest, AnsiConversionsCutAtSizeLessOne )
{
    struct Case
    {
        u32 size;
        u32 count;
        std::string expected;
    };
    const Case cases[] = {
        { 0, kWhole, "abc" }, // no buffer
        { 3, kWhole, "ab" },  { 4, kWhole, "abc" }, { 16, kWhole, "abc" },
        { 0, 2, "ab" },       { 16, 2, "ab" },      { 2, 3, "a" },
    };
    for( const Case& c : cases )
    {
        char bytes[17];
        std::memset( bytes, kUntouched, sizeof( bytes ) );
        u32 length = 99;
        char* narrow = StringEncoding::UnicodeToAnsi( c.size != 0 ? bytes : _null, c.size, L"abc", c.count, &length );
        EXPECT_EQ( std::string( narrow ), c.expected ) << c.size << " " << c.count;
        EXPECT_EQ( c.expected.size(), length ) << c.size << " " << c.count;
        if( c.size != 0 )
            EXPECT_EQ( bytes[c.size], kUntouched );
        else
            delete[] narrow;

        wchar_t units[17];
        std::fill( units, units + 17, L'\x5A5A' );
        length = 99;
        wchar_t* wide = StringEncoding::AnsiToUnicode( c.size != 0 ? units : _null, c.size, "abc", c.count, &length );
        EXPECT_EQ( std::wstring( c.expected.begin(), c.expected.end() ), std::wstring( wide ) )
            << c.size << " " << c.count;
        EXPECT_EQ( c.expected.size(), length ) << c.size << " " << c.count;
        if( c.size != 0 )
            EXPECT_EQ( units[c.size], L'\x5A5A' );
        else
            delete[] wide;
    }
}

TEST( StringEncodingTest, EmptyTextGivesAnEmptyResultEverywhere )
{
    u32 length = 99;
    char* bytes = StringEncoding::UnicodeToUTF8( _null, 0, L"", kWhole, &length );
    EXPECT_EQ( bytes[0], 0 );
    EXPECT_EQ( length, 0u );
    delete[] bytes;

    length = 99;
    wchar_t* units = StringEncoding::UTF8ToUnicode( _null, 0, "", kWhole, &length );
    EXPECT_EQ( units[0], 0 );
    EXPECT_EQ( length, 0u );
    delete[] units;

    length = 99;
    bytes = StringEncoding::UnicodeToAnsi( _null, 0, L"", kWhole, &length );
    EXPECT_EQ( bytes[0], 0 );
    EXPECT_EQ( length, 0u );
    delete[] bytes;

    length = 99;
    units = StringEncoding::AnsiToUnicode( _null, 0, "", kWhole, &length );
    EXPECT_EQ( units[0], 0 );
    EXPECT_EQ( length, 0u );
    delete[] units;
}

TEST( StringEncodingTest, NullTextIsReportedAndConvertsAsEmpty )
{
    const wchar_t* source = L"..\\..\\Source\\Common\\StringEncoding:";
    char bytes[4] = { kUntouched, kUntouched, kUntouched, kUntouched };
    wchar_t units[4] = { L'\x5A5A', L'\x5A5A', L'\x5A5A', L'\x5A5A' };
    u32 length = 99;

    {
        AssertCapture capture;
        StringEncoding::AnsiToUnicode( units, 4, _null, kWhole, &length );
        EXPECT_TRUE( capture.Reported( L"str != _null", std::wstring( source ) + L"15" ) );
        EXPECT_EQ( units[0], 0 );
        EXPECT_EQ( length, 0u );
    }
    {
        AssertCapture capture;
        StringEncoding::UnicodeToAnsi( bytes, 4, _null, kWhole, &length );
        EXPECT_TRUE( capture.Reported( L"str != _null", std::wstring( source ) + L"60" ) );
        EXPECT_EQ( bytes[0], 0 );
    }
    {
        AssertCapture capture;
        wchar_t* result = StringEncoding::UTF8ToUnicode( _null, 0, _null, kWhole, &length );
        EXPECT_TRUE( capture.Reported( L"str != _null", std::wstring( source ) + L"100" ) );
        EXPECT_EQ( result[0], 0 );
        delete[] result;
    }
    {
        AssertCapture capture;
        StringEncoding::UnicodeToUTF8( bytes, 4, _null, kWhole, &length );
        EXPECT_TRUE( capture.Reported( L"str != _null", std::wstring( source ) + L"179" ) );
        EXPECT_EQ( bytes[0], 0 );
    }
}

} // namespace

#include "Common/MemoryBuffer.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace
{

u32 CursorOffset( const MemoryBuffer& buffer )
{
    return static_cast<u32>( buffer.mCursor - buffer.mData );
}

std::vector<u8> Contents( const MemoryBuffer& buffer )
{
    return std::vector<u8>( buffer.mData, buffer.mData + buffer.mSize );
}

void ExpectEmpty( const MemoryBuffer& buffer )
{
    EXPECT_EQ( buffer.mOwnsData, 1 );
    EXPECT_EQ( buffer.mSize, 0u );
    EXPECT_EQ( buffer.mData, _null );
    EXPECT_EQ( buffer.mCursor, _null );
    EXPECT_EQ( buffer.GetRemaining(), 0u );
}

} // namespace

TEST( MemoryBufferTest, NewClearedAndZeroSizedBuffersAreEmpty )
{
    MemoryBuffer buffer;
    ExpectEmpty( buffer );

    buffer.mName = L"name";
    buffer.Create( 8 );
    EXPECT_EQ( buffer.GetSize(), 8u );
    EXPECT_EQ( buffer.mCursor, buffer.mData );
    buffer.Clear();
    ExpectEmpty( buffer );
    EXPECT_TRUE( buffer.mName == L"name" );

    buffer.Create( 0 );
    ExpectEmpty( buffer );

    const u8 bytes[] = { 1 };
    buffer.Assign( bytes, 0, false );
    EXPECT_EQ( buffer.mOwnsData, 0 );
    EXPECT_EQ( buffer.mData, _null );
}

TEST( MemoryBufferTest, AppendAddsBehindTheEndAndKeepsTheCursorOffset )
{
    const u8 start[] = { 1, 2, 3, 4, 5 };
    const u8 more[] = { 6, 7, 8 };
    MemoryBuffer buffer;
    buffer.Assign( start, sizeof( start ), true );
    buffer.mCursor += 2;

    buffer.Append( more, sizeof( more ) );
    EXPECT_EQ( Contents( buffer ), ( std::vector<u8>{ 1, 2, 3, 4, 5, 6, 7, 8 } ) );
    EXPECT_EQ( CursorOffset( buffer ), 2u );
    EXPECT_EQ( buffer.mOwnsData, 1 );

    u8* data = buffer.mData;
    buffer.Append( more, 0 );
    EXPECT_EQ( buffer.mData, data );

    MemoryBuffer empty;
    empty.Append( more, sizeof( more ) );
    EXPECT_EQ( Contents( empty ), ( std::vector<u8>{ 6, 7, 8 } ) );
    EXPECT_EQ( CursorOffset( empty ), 0u );
}

TEST( MemoryBufferTest, ResizeKeepsThePrefixAndCutsTheCursorToTheEnd )
{
    struct Case
    {
        u32 newSize;
        u32 cursor;
        u32 expectedCursor;
    };
    const Case cases[] = {
        { 4, 7, 4 },
        { 4, 3, 3 },
        { 12, 7, 7 },
        { 0, 7, 0 },
    };
    const u8 bytes[10] = { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 };
    for( const Case& c : cases )
    {
        SCOPED_TRACE( c.newSize );
        MemoryBuffer buffer;
        buffer.Assign( bytes, sizeof( bytes ), true );
        buffer.mCursor += c.cursor;
        buffer.Resize( c.newSize );
        ASSERT_EQ( buffer.GetSize(), c.newSize );
        const u32 kept = c.newSize < 10 ? c.newSize : 10;
        EXPECT_EQ( std::vector<u8>( buffer.mData, buffer.mData + kept ), std::vector<u8>( bytes, bytes + kept ) );
        if( c.newSize == 0 )
            EXPECT_EQ( buffer.mCursor, _null );
        else
            EXPECT_EQ( CursorOffset( buffer ), c.expectedCursor );
        EXPECT_EQ( buffer.mOwnsData, 1 );
    }
}

TEST( MemoryBufferTest, LentBlockIsNeverReleasedOrChanged )
{
    u8 lent[4] = { 9, 8, 7, 6 };
    MemoryBuffer buffer;
    buffer.Assign( lent, sizeof( lent ), false );
    EXPECT_EQ( buffer.mData, lent );
    EXPECT_EQ( buffer.mOwnsData, 0 );

    // The same size changes nothing, ownership included.
    buffer.Resize( 4 );
    EXPECT_EQ( buffer.mData, lent );
    EXPECT_EQ( buffer.mOwnsData, 0 );

    buffer.mCursor += 1;
    buffer.Resize( 6 );
    EXPECT_NE( buffer.mData, lent );
    EXPECT_EQ( buffer.mOwnsData, 1 );
    EXPECT_EQ( CursorOffset( buffer ), 1u );
    EXPECT_EQ( std::vector<u8>( buffer.mData, buffer.mData + 4 ), ( std::vector<u8>{ 9, 8, 7, 6 } ) );

    buffer.Assign( lent, sizeof( lent ), false );
    buffer.Append( lent, 2 );
    EXPECT_NE( buffer.mData, lent );
    EXPECT_EQ( Contents( buffer ), ( std::vector<u8>{ 9, 8, 7, 6, 9, 8 } ) );

    buffer.Assign( lent, sizeof( lent ), false );
    buffer.Clear();
    buffer.Assign( lent, sizeof( lent ), true );
    EXPECT_NE( buffer.mData, lent );
    buffer.Clear();
    EXPECT_EQ( std::vector<u8>( lent, lent + 4 ), ( std::vector<u8>{ 9, 8, 7, 6 } ) );
}

// A download hands its body over this way: the block moves with its
// ownership and cursor, and nothing is copied or released twice.
TEST( MemoryBufferTest, TakeMovesTheBlockWithItsOwnershipAndCursor )
{
    const u8 bytes[] = { 1, 2, 3, 4, 5 };
    MemoryBuffer source;
    source.mName = L"source";
    source.Assign( bytes, sizeof( bytes ), true );
    source.mCursor += 3;
    const u8* block = source.mData;

    MemoryBuffer target;
    target.mName = L"target";
    target.Assign( bytes, 2, true );
    target.Take( source );
    EXPECT_EQ( target.mData, block );
    EXPECT_EQ( target.mOwnsData, 1 );
    EXPECT_EQ( CursorOffset( target ), 3u );
    EXPECT_EQ( Contents( target ), ( std::vector<u8>{ 1, 2, 3, 4, 5 } ) );
    EXPECT_EQ( std::wstring( target.mName.Str() ), L"target" );
    ExpectEmpty( source );
    EXPECT_EQ( std::wstring( source.mName.Str() ), L"source" );

    // A lent block stays lent; taking from itself or from an empty buffer.
    u8 lent[2] = { 7, 8 };
    source.Assign( lent, sizeof( lent ), false );
    target.Take( source );
    EXPECT_EQ( target.mData, lent );
    EXPECT_EQ( target.mOwnsData, 0 );
    target.Take( target );
    EXPECT_EQ( target.mData, lent );
    target.Take( source );
    ExpectEmpty( target );
    EXPECT_EQ( std::vector<u8>( lent, lent + 2 ), ( std::vector<u8>{ 7, 8 } ) );
}

TEST( MemoryBufferTest, ReadTakesLittleEndianValuesAndRefusesShortReads )
{
    const u8 bytes[] = { 1, 2, 3, 4, 5, 6, 7 };
    MemoryBuffer buffer;
    buffer.Assign( bytes, sizeof( bytes ), false );

    u32 value = 0;
    EXPECT_TRUE( buffer.Read( value ) );
    EXPECT_EQ( value, 0x04030201u );
    EXPECT_EQ( CursorOffset( buffer ), 4u );

    value = 0x55;
    EXPECT_FALSE( buffer.Read( value ) );
    EXPECT_EQ( value, 0x55u );
    EXPECT_EQ( CursorOffset( buffer ), 4u );

    std::array<u8, 16> digest{};
    EXPECT_FALSE( buffer.Read( digest ) );

    MemoryBuffer empty;
    EXPECT_FALSE( empty.Read( value ) );
}

TEST( MemoryBufferTest, ReadStringCutsAtTheFirstZeroUnit )
{
    struct Case
    {
        std::vector<u8> bytes;
        u32 skip; // cursor offset before the read
        u32 count;
        bool result;
        std::wstring text;
        u32 cursor;
    };
    const Case cases[] = {
        { { 0x61, 0, 0, 0, 0x62, 0 }, 0, 3, true, L"a", 6 },
        { { 0x61, 0, 0x62, 0 }, 0, 2, true, L"ab", 4 },
        { { 0x61, 0, 0x62, 0 }, 0, 3, false, L"old", 0 },
        { { 0x61, 0, 0x62 }, 0, 0, true, L"", 0 },
        { { 0x61, 0, 0x62 }, 3, 1, false, L"old", 3 },
        // Odd offset: the units are read unaligned.
        { { 0xAA, 0x41, 0x01, 0x42, 0 }, 1, 2, true, L"\x0141\x0042", 5 },
        // A count whose byte count would wrap 32 bits.
        { { 0x61, 0 }, 0, 0x80000001, false, L"old", 0 },
    };
    for( const Case& c : cases )
    {
        SCOPED_TRACE( c.count );
        MemoryBuffer buffer;
        buffer.Assign( c.bytes.data(), static_cast<u32>( c.bytes.size() ), true );
        buffer.mCursor += c.skip;
        String target( L"old" );
        EXPECT_EQ( buffer.ReadString( target, c.count ), c.result );
        EXPECT_EQ( std::wstring( target.Str() ), c.text );
        EXPECT_EQ( CursorOffset( buffer ), c.cursor );
    }
}

TEST( MemoryBufferTest, RecordsReadUntilAReadFails )
{
    // Digest, u32 length, that many UTF-16 units; then a cut-off record.
    std::vector<u8> bytes;
    for( int i = 0; i < 16; ++i )
        bytes.push_back( static_cast<u8>( i ) );
    const u8 record[] = { 2, 0, 0, 0, 'h', 0, 'i', 0 };
    bytes.insert( bytes.end(), record, record + sizeof( record ) );
    bytes.insert( bytes.end(), 10, 0xEE );

    MemoryBuffer buffer;
    buffer.Assign( bytes.data(), static_cast<u32>( bytes.size() ), false );
    std::array<u8, 16> digest{};
    u32 length = 0;
    String text;
    ASSERT_TRUE( buffer.Read( digest ) );
    EXPECT_EQ( digest[15], 15 );
    ASSERT_TRUE( buffer.Read( length ) );
    ASSERT_TRUE( buffer.ReadString( text, length ) );
    EXPECT_TRUE( text == L"hi" );
    EXPECT_FALSE( buffer.Read( digest ) );
    EXPECT_EQ( buffer.GetRemaining(), 10u );
}

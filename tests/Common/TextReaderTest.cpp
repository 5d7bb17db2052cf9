#include "Common/TextReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

void Fill( TextReader& reader, const std::vector<u8>& bytes )
{
    reader.Assign( bytes.data(), static_cast<u32>( bytes.size() ), true );
}

u32 CursorOffset( const TextReader& reader )
{
    return static_cast<u32>( reader.mCursor - reader.mData );
}

} // namespace

TEST( TextReaderTest, DetectEncodingByMarkOrPattern )
{
    struct Case
    {
        std::vector<u8> bytes;
        u32 encoding;
        u32 bomSize;
    };
    const Case cases[] = {
        { { 0x61 }, TextReader::kAnsi, 0 },
        { { 0xFF, 0xFE }, TextReader::kUTF16LE, 2 },
        { { 0xEF, 0xBB, 0xBF }, TextReader::kUTF8, 3 },
        { { 0xEF, 0xBB }, TextReader::kAnsi, 0 },
        { { 0x61, 0x00, 0x62 }, TextReader::kUTF16LE, 0 },
        { { 0x00, 0x61 }, TextReader::kAnsi, 0 },
        { { 0xFE, 0xFF, 0x00, 0x61 }, TextReader::kAnsi, 0 },
    };
    for( const Case& c : cases )
    {
        SCOPED_TRACE( c.bytes.size() );
        TextReader reader;
        Fill( reader, c.bytes );
        reader.DetectEncoding();
        EXPECT_EQ( reader.mEncoding, c.encoding );
        EXPECT_EQ( reader.mBOMSize, c.bomSize );
        EXPECT_EQ( CursorOffset( reader ), c.bomSize );
    }

    TextReader empty;
    empty.DetectEncoding();
    EXPECT_EQ( empty.mEncoding, TextReader::kUnknown );

    // A cursor that has left the start stays where it is.
    TextReader moved;
    Fill( moved, { 0xFF, 0xFE, 0x61, 0x00 } );
    moved.mCursor += 3;
    moved.DetectEncoding();
    EXPECT_EQ( CursorOffset( moved ), 3u );
}

TEST( TextReaderTest, ReadAllDecodesTheRest )
{
    struct Case
    {
        std::vector<u8> bytes;
        bool result;
        std::wstring text;
        u32 cursor;
    };
    const Case cases[] = {
        { { 0xFF, 0xFE, 0x61, 0x00, 0x62, 0x00 }, true, L"ab", 6 },
        { { 0xEF, 0xBB, 0xBF, 0x61, 0x62 }, true, L"ab", 5 },
        { { 0x61, 0x00, 0x62, 0x00 }, true, L"ab", 4 },
        { { 0x61, 0x62, 0x63 }, true, L"abc", 3 },
        { { 0xEF, 0xBB, 0xBF, 0xC3, 0xA9, 0xE2, 0x82, 0xAC }, true, L"\x00E9\x20AC", 8 },
        { { 0xFF, 0xFE, 0x61, 0x00, 0x00, 0x00, 0x62, 0x00 }, true, L"a", 8 },
        { { 0x61, 0x00, 0x00, 0x00, 0x62, 0x00 }, true, L"a", 6 },
        { { 0xFF, 0xFE, 0x61, 0x00, 0x62 }, true, L"a", 4 },
        // Only a mark: nothing behind it to read, target unchanged.
        { { 0xFF, 0xFE }, false, L"old", 2 },
        { {}, false, L"", 0 },
    };
    for( const Case& c : cases )
    {
        SCOPED_TRACE( c.bytes.size() );
        TextReader reader;
        Fill( reader, c.bytes );
        String target( L"old" );
        EXPECT_EQ( reader.ReadAll( target ), c.result );
        EXPECT_EQ( std::wstring( target.Str() ), c.text );
        if( !c.bytes.empty() )
            EXPECT_EQ( CursorOffset( reader ), c.cursor );
    }
}

TEST( TextReaderTest, SecondReadAllAfterTheTextFails )
{
    TextReader reader;
    Fill( reader, { 0xFF, 0xFE, 0x61, 0x00, 0x62 } );
    String target;
    ASSERT_TRUE( reader.ReadAll( target ) );
    target = L"kept";
    EXPECT_FALSE( reader.ReadAll( target ) );
    EXPECT_TRUE( target == L"kept" );
    EXPECT_EQ( CursorOffset( reader ), 4u );
}

TEST( TextReaderTest, AnsiTextThatLooksLikeBigEndianIsConvertedBytewise )
{
    TextReader reader;
    Fill( reader, { 0xFE, 0xFF, 0x00, 0x61 } );
    String target;
    EXPECT_TRUE( reader.ReadAll( target ) );
    EXPECT_EQ( reader.mEncoding, TextReader::kAnsi );
    // The text stops at the zero byte, whatever the code page makes of FE FF.
    EXPECT_GT( target.Length(), 0u );
    EXPECT_LE( target.Length(), 2u );
    EXPECT_EQ( CursorOffset( reader ), 4u );
}

TEST( TextReaderTest, ReadAllSkipsAMarkTheCursorStandsIn )
{
    TextReader reader;
    Fill( reader, { 0xEF, 0xBB, 0xBF, 0x61, 0x62 } );
    reader.DetectEncoding();
    reader.mCursor = reader.mData + 1;
    String target;
    EXPECT_TRUE( reader.ReadAll( target ) );
    EXPECT_TRUE( target == L"ab" );
}

TEST( TextReaderTest, ReadCharsNeverReadsPastTheBlock )
{
    struct Case
    {
        std::vector<u8> bytes;
        u32 encoding;
        u32 count;
        bool result;
        std::wstring text;
        u32 cursor;
    };
    const Case cases[] = {
        { { 0x61, 0x00, 0x62, 0x00, 0x63 }, TextReader::kUTF16LE, 1, true, L"a", 2 },
        { { 0x61, 0x00, 0x62, 0x00, 0x63 }, TextReader::kUTF16LE, 100, true, L"ab", 4 },
        { { 0x61 }, TextReader::kUTF16LE, 1, false, L"old", 0 },
        { { 0x61, 0x62, 0x63 }, TextReader::kAnsi, 2, true, L"ab", 2 },
        { { 0x61, 0x62, 0x63 }, TextReader::kAnsi, 100, true, L"abc", 3 },
        { { 0x61, 0xC3, 0xA9 }, TextReader::kUTF8, 0xFFFFFFFF, true, L"a\x00E9", 3 },
        { { 0x61, 0x62 }, TextReader::kUTF8, 0, false, L"old", 0 },
        { { 0x61, 0x62 }, TextReader::kUnknown, 2, false, L"old", 0 },
        { { 0x61, 0x62 }, 7, 2, false, L"old", 0 },
    };
    for( const Case& c : cases )
    {
        SCOPED_TRACE( c.count );
        TextReader reader;
        Fill( reader, c.bytes );
        reader.mEncoding = c.encoding;
        String target( L"old" );
        EXPECT_EQ( reader.ReadChars( target, c.count ), c.result );
        EXPECT_EQ( std::wstring( target.Str() ), c.text );
        EXPECT_EQ( CursorOffset( reader ), c.cursor );
    }
}

TEST( TextReaderTest, EncodingFoundFirstIsKeptForNewBytes )
{
    TextReader reader;
    Fill( reader, { 0x61, 0x00 } );
    String target;
    ASSERT_TRUE( reader.ReadAll( target ) );
    ASSERT_EQ( reader.mEncoding, TextReader::kUTF16LE );

    Fill( reader, { 0x41, 0x42, 0x43, 0x44 } );
    ASSERT_TRUE( reader.ReadAll( target ) );
    EXPECT_TRUE( target == L"\x4241\x4443" );

    // A mark longer than the new block leaves the cursor at the end, not past it.
    TextReader marked;
    Fill( marked, { 0xEF, 0xBB, 0xBF, 0x61 } );
    ASSERT_TRUE( marked.ReadAll( target ) );
    Fill( marked, { 0x62, 0x63 } );
    target = L"kept";
    EXPECT_FALSE( marked.ReadAll( target ) );
    EXPECT_TRUE( target == L"kept" );
    EXPECT_EQ( marked.mCursor, marked.mData + marked.mSize );
}

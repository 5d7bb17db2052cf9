#include "Common/String.h"

#include "AssertCapture.h"
#include "Common/Memory.h"
#include "MemorySeam.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

namespace
{
std::wstring Text( const String& value )
{
    return std::wstring( value.mBuffer );
}

// A String in a block of exactly size characters holding text.
String InBlock( const wchar_t* text, u32 size )
{
    String result( std::wstring( size - 1, L'.' ).c_str() );
    result = text;
    return result;
}

void ExpectEmptyWithoutBlock( const String& value )
{
    EXPECT_EQ( value.mSize, 0u );
    EXPECT_EQ( value.mLength, 0u );
    EXPECT_EQ( value.mBuffer, kEmptyText );
}
} // namespace

TEST( StringTest, DefaultIsEmptyWithoutBlock )
{
    String empty;
    ExpectEmptyWithoutBlock( empty );
}

TEST( StringTest, AssigningEmptyTextFreesTheBlock )
{
    const String emptyString;
    for( int form = 0; form < 4; ++form )
    {
        SCOPED_TRACE( form );
        String value( L"abc" );
        ASSERT_EQ( value.mSize, 4u );
        switch( form )
        {
            case 0:
                value.Copy( L"xyz", 0 );
                break;
            case 1:
                value = emptyString;
                break;
            case 2:
                value = StringPtr( L"" );
                break;
            case 3:
                value = static_cast<const wchar_t*>( _null );
                break;
        }
        ExpectEmptyWithoutBlock( value );
    }
}

TEST( StringTest, CopyReusesALargeEnoughBlock )
{
    String value = InBlock( L"abc", 10 );
    EXPECT_EQ( value.mSize, 10u );
    EXPECT_EQ( value.mLength, 3u );
    const wchar_t* block = value.mBuffer;

    value = L"a";
    EXPECT_EQ( value.mBuffer, block );
    EXPECT_EQ( value.mSize, 10u );

    value = L"0123456789";
    EXPECT_EQ( value.mSize, 11u );
    EXPECT_EQ( value.mLength, 10u );
}

TEST( StringTest, CopyStoresEveryCharacterButCountsToTheFirstZero )
{
    const wchar_t text[] = { L'a', L'b', 0, L'd', L'e', L'!' };
    String value( text, 5 );
    EXPECT_EQ( value.mSize, 6u );
    EXPECT_EQ( value.mLength, 2u );
    EXPECT_EQ( std::wstring( value.mBuffer, 6 ), std::wstring( L"ab\0de\0", 6 ) );
}

TEST( StringTest, SelfAssignmentKeepsTheText )
{
    String value( L"abc" );
    const wchar_t* block = value.mBuffer;
    String& same = value;
    value = same;
    EXPECT_EQ( Text( value ), L"abc" );
    EXPECT_EQ( value.mBuffer, block );

    String empty;
    String& sameEmpty = empty;
    empty = sameEmpty;
    ExpectEmptyWithoutBlock( empty );
}

TEST( StringTest, CopiesOwnTheirBlocks )
{
    String original( L"abc" );
    String copy( original );
    EXPECT_NE( copy.mBuffer, original.mBuffer );
    copy.Remove( 0, 1 );
    EXPECT_EQ( Text( original ), L"abc" );
    EXPECT_EQ( Text( copy ), L"bc" );
}

TEST( StringTest, Insert )
{
    struct Case
    {
        u32 mIndex;
        const wchar_t* mExpected;
        u32 mSize;
    };
    const Case cases[] = { { 1, L"axyzb", 6 }, { 2, L"abxyz", 6 }, { 0, L"xyzab", 6 }, { 3, L"ab", 3 } };
    for( const Case& c : cases )
    {
        String value( L"ab" );
        value.Insert( c.mIndex, L"xyz", String::kWholeText );
        EXPECT_EQ( Text( value ), c.mExpected ) << c.mIndex;
        EXPECT_EQ( value.mLength, StringPtr( c.mExpected ).Length() );
        EXPECT_EQ( value.mSize, c.mSize ) << c.mIndex;
    }

    // Room in the block: the tail moves up in place.
    String roomy = InBlock( L"ab", 8 );
    const wchar_t* block = roomy.mBuffer;
    roomy.Insert( 1, L"xyzuvw", 2 );
    EXPECT_EQ( Text( roomy ), L"axyb" );
    EXPECT_EQ( roomy.mBuffer, block );
}

TEST( StringTest, InsertIntoEmptyGivesABlock )
{
    String value;
    value.Insert( 0, L"", String::kWholeText );
    EXPECT_EQ( value.mSize, 1u );
    EXPECT_EQ( value.mLength, 0u );
    EXPECT_NE( value.mBuffer, kEmptyText );
    EXPECT_EQ( kEmptyText[0], 0 );
}

TEST( StringTest, Remove )
{
    struct Case
    {
        u32 mIndex;
        u32 mCount;
        const wchar_t* mExpected;
    };
    const Case cases[] = {
        { 1, String::kWholeText, L"a" },
        { 3, 1, L"abc" },
        { 0, 9, L"" },
        { 1, 1, L"ac" },
        { 0, 0, L"abc" },
        { 9, 1, L"abc" },
    };
    for( const Case& c : cases )
    {
        String value( L"abc" );
        const wchar_t* block = value.mBuffer;
        value.Remove( c.mIndex, c.mCount );
        EXPECT_EQ( Text( value ), c.mExpected ) << c.mIndex << "," << c.mCount;
        EXPECT_EQ( value.mBuffer, block );
        EXPECT_EQ( value.mSize, 4u );
    }
}

TEST( StringTest, Trims )
{
    struct Case
    {
        const wchar_t* mText;
        const wchar_t* mSet;
        bool mCaseSensitive;
        bool mLeft;
        const wchar_t* mExpected;
    };
    const Case cases[] = {
        { L"ab \t ", L" \t", true, false, L"ab" },
        { L" \t ", L" \t", true, false, L"" },
        { L" \t ", L" \t", true, true, L"" },
        { L" ab ", L"", true, true, L" ab " },
        { L"xXxa", L"X", false, true, L"a" },
        { L"xXxa", L"X", true, true, L"xXxa" },
        { L"\u00e4\u00c4", L"\u00c4", false, true, L"\u00e4\u00c4" },
        { L"ax\\//", L"/\\", true, false, L"ax" },
    };
    for( const Case& c : cases )
    {
        String value( c.mText );
        if( c.mLeft )
            value.TrimLeft( StringPtr( c.mSet ), c.mCaseSensitive );
        else
            value.TrimRight( StringPtr( c.mSet ), c.mCaseSensitive );
        EXPECT_EQ( Text( value ), c.mExpected ) << c.mText;
    }

    String piped( L"||a|b||" );
    piped.TrimLeft( L'|', true ).TrimRight( L'|', true );
    EXPECT_EQ( Text( piped ), L"a|b" );

    String folded( L"xXxa" );
    folded.TrimLeft( L'X', false );
    EXPECT_EQ( Text( folded ), L"a" );

    String zero( L"ab" );
    zero.TrimRight( static_cast<wchar_t>( 0 ), true );
    EXPECT_EQ( Text( zero ), L"ab" );
}

TEST( StringTest, Replace )
{
    struct Case
    {
        const wchar_t* mText;
        const wchar_t* mWhat;
        const wchar_t* mWith;
        bool mCaseSensitive;
        const wchar_t* mExpected;
    };
    const Case cases[] = {
        { L"xa", L"a", L"aa", true, L"xaa" },
        { L"abcb", L"b", L"", true, L"ac" },
        { L"aAb", L"a", L"-", false, L"--b" },
        { L"aAb", L"a", L"-", true, L"-Ab" },
        { L"abc", L"", L"x", true, L"abc" },
        { L"aaaa", L"aa", L"b", true, L"bb" },
        { L"http://host/path", L"host", L"10.0.0.1", true, L"http://10.0.0.1/path" },
        { L"", L"a", L"b", true, L"" },
    };
    for( const Case& c : cases )
    {
        String value( c.mText );
        value.Replace( c.mWhat, c.mWith, c.mCaseSensitive );
        EXPECT_EQ( Text( value ), c.mExpected ) << c.mText;
        EXPECT_EQ( value.mLength, StringPtr( c.mExpected ).Length() );
    }

    String grown = InBlock( L"ab", 3 );
    grown.Replace( L"b", L"xyz", true );
    EXPECT_EQ( grown.mSize, 5u );
}

TEST( StringTest, SubStringAndBeforeFirst )
{
    struct SubCase
    {
        u32 mStart;
        u32 mCount;
        const wchar_t* mExpected;
    };
    const SubCase subCases[] = {
        { 1, 2, L"bc" }, { 2, String::kWholeText, L"cd" }, { 2, 9, L"cd" }, { 4, 1, L"" }, { 1, 0, L"" },
    };
    const String abcd( L"abcd" );
    for( const SubCase& c : subCases )
    {
        String part = abcd.SubString( c.mStart, c.mCount );
        EXPECT_EQ( Text( part ), c.mExpected ) << c.mStart << "," << c.mCount;
        EXPECT_EQ( part.mSize, part.mLength == 0 ? 0u : part.mLength + 1 );
    }
    EXPECT_EQ( Text( abcd ), L"abcd" );

    struct BeforeCase
    {
        const wchar_t* mText;
        const wchar_t* mExpected;
    };
    const BeforeCase beforeCases[] = { { L"host:80", L"host" }, { L"host", L"host" }, { L":80", L"" } };
    for( const BeforeCase& c : beforeCases )
        EXPECT_EQ( Text( String( c.mText ).BeforeFirst( L':' ) ), c.mExpected ) << c.mText;
}

TEST( StringTest, Concatenation )
{
    String ab( L"ab" );
    String joined = ab + _null;
    EXPECT_EQ( Text( joined ), L"ab" );
    EXPECT_EQ( joined.mSize, 3u );

    String longer = ab + L"cde";
    EXPECT_EQ( Text( longer ), L"abcde" );
    EXPECT_EQ( longer.mSize, 6u );

    EXPECT_EQ( ( String() + L"x" ).mSize, 2u );
    ExpectEmptyWithoutBlock( String() + L"" );
}

TEST( StringTest, ExhaustedHeapLeavesValidStrings )
{
    AssertCapture reports;
    String copied( L"abc" );
    String inserted( L"abc" );
    String replaced( L"a-b-c" );
    String roomy = InBlock( L"ab", 8 );
    {
        ScopedHeapLimit noHeap( 0 );

        // Copy into a block that is too small: the String becomes empty.
        copied = L"longer text";
        ExpectEmptyWithoutBlock( copied );

        // Insert needing a new block: the text stays as it was.
        inserted.Insert( 1, L"xyz", String::kWholeText );
        EXPECT_EQ( Text( inserted ), L"abc" );
        EXPECT_EQ( inserted.mSize, 4u );

        // Work that fits the block needs no heap.
        roomy.Insert( 2, L"cd", String::kWholeText );
        EXPECT_EQ( Text( roomy ), L"abcd" );

        // Replace stops at the first replacement that cannot be had.
        replaced.Replace( L"-", L"++", true );
        EXPECT_EQ( Text( replaced ), L"ab-c" );
        EXPECT_EQ( replaced.mLength, 4u );

        ExpectEmptyWithoutBlock( String( L"new" ) );
        ExpectEmptyWithoutBlock( roomy.SubString( 1, 2 ) );
        ExpectEmptyWithoutBlock( roomy + L"x" );
    }
    // The reports' own texts could not be had either; MemoryTest checks them.
    EXPECT_FALSE( reports.Empty() );

    copied = L"back";
    EXPECT_EQ( Text( copied ), L"back" );
}

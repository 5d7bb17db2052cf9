#include "Common/StringPtr.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
const u32 kNotFound = StringPtr::kNotFound;
}

TEST( StringPtrTest, NullIsTheSharedEmptyText )
{
    StringPtr empty( _null );
    EXPECT_EQ( empty.Str(), kEmptyText );
    EXPECT_EQ( empty.Length(), 0u );
    EXPECT_EQ( StringPtr::Length( _null ), 0u );
    EXPECT_EQ( StringPtr::Length( L"abc" ), 3u );
    static_assert( sizeof( StringPtr ) == sizeof( void* ), "one pointer wide" );
}

TEST( StringPtrTest, CharacterSearches )
{
    struct Case
    {
        const wchar_t* mText;
        wchar_t mCharacter;
        bool mCaseSensitive;
        u32 mLeft;
        u32 mRight;
    };
    const Case cases[] = {
        { L"banana", L'a', true, 1, 5 },
        { L"banana", 0, true, kNotFound, kNotFound },
        { L"banana", L'A', false, 1, 5 },
        { L"banana", L'A', true, kNotFound, kNotFound },
        { L"BANANA", L'b', false, 0, 0 },
        { L"x\u00c4", L'\u00e4', false, kNotFound, kNotFound },
        { L"", L'a', true, kNotFound, kNotFound },
        { L"a[b", L'{', false, kNotFound, kNotFound }, // '[' + 32 is '{': only letters fold
    };
    for( const Case& c : cases )
    {
        StringPtr text( c.mText );
        EXPECT_EQ( text.SearchL2R( c.mCharacter, c.mCaseSensitive ), c.mLeft ) << c.mText;
        EXPECT_EQ( text.SearchR2L( c.mCharacter, c.mCaseSensitive ), c.mRight ) << c.mText;
    }
}

TEST( StringPtrTest, SubstringSearch )
{
    struct Case
    {
        const wchar_t* mText;
        const wchar_t* mWanted;
        bool mCaseSensitive;
        u32 mExpected;
    };
    const Case cases[] = {
        { L"banana", L"nan", true, 2 },      { L"banana", L"nas", true, kNotFound },
        { L"banana", L"", true, kNotFound }, { L"banana", L"anas", true, kNotFound },
        { L"banana", L"NAN", false, 2 },     { L"banana", L"NAN", true, kNotFound },
        { L"banana", L"banana", true, 0 },   { L"", L"a", true, kNotFound },
        { L"aab", L"ab", true, 1 },
    };
    for( const Case& c : cases )
    {
        EXPECT_EQ( StringPtr( c.mText ).SearchL2R( StringPtr( c.mWanted ), c.mCaseSensitive ), c.mExpected )
            << c.mText << L" / " << c.mWanted;
    }
}

TEST( StringPtrTest, StartsWith )
{
    struct Case
    {
        const wchar_t* mText;
        const wchar_t* mPrefix;
        bool mCaseSensitive;
        bool mExpected;
    };
    const Case cases[] = {
        { L"local://x", L"LOCAL://", false, true },
        { L"local://x", L"LOCAL://", true, false },
        { L"abc", L"abc", true, true },
        { L"ab", L"abc", true, false },
        { L"abc", L"", true, false },
        { L"", L"", true, false },
        { L"http://h", L"http", true, true },
        { L"", L"a", true, false },
    };
    for( const Case& c : cases )
    {
        EXPECT_EQ( StringPtr( c.mText ).StartsWith( c.mPrefix, c.mCaseSensitive ), c.mExpected )
            << c.mText << L" / " << c.mPrefix;
    }
}

TEST( StringPtrTest, CompareAndEquality )
{
    struct Case
    {
        const wchar_t* mLeft;
        const wchar_t* mRight;
        bool mCaseSensitive;
        s32 mExpected;
    };
    const Case cases[] = {
        { L"abc", L"abd", true, -1 },   { L"abd", L"abc", true, 1 },  { L"ab", L"abc", true, -1 },
        { L"abc", L"abc", true, 0 },    { L"ABC", L"abc", false, 0 }, { L"abc", L"abe", false, -2 },
        { L"ab", L"abc", false, -'c' }, { L"\uffff", L"a", true, 1 }, // units compare unsigned
        { L"ABC", L"abc", true, -1 },
    };
    for( const Case& c : cases )
    {
        EXPECT_EQ( StringPtr( c.mLeft ).Compare( c.mRight, c.mCaseSensitive ), c.mExpected )
            << c.mLeft << L" / " << c.mRight;
    }

    EXPECT_TRUE( StringPtr( L"ABCDEF0123" ).EqualsIgnoreCase( L"abcdef0123" ) );
    EXPECT_FALSE( StringPtr( L"\u00c4" ).EqualsIgnoreCase( L"\u00e4" ) );
    EXPECT_FALSE( StringPtr( L"ab" ).EqualsIgnoreCase( L"abc" ) );

    EXPECT_FALSE( StringPtr( L"abc" ) == L"ABC" );
    EXPECT_TRUE( StringPtr( L"abc" ) != L"ABC" );
    EXPECT_TRUE( StringPtr( L"" ) == _null );
    EXPECT_FALSE( StringPtr( L"a" ) == _null );
}

TEST( StringPtrTest, ToHexNumber )
{
    struct Case
    {
        const wchar_t* mText;
        u32 mExpected;
    };
    const Case cases[] = {
        { L"1F", 31 },
        { L"0x1F", 31 },
        { L"0X1f", 31 },
        { L"  ff", 255 },
        { L"zz", 0 },
        { L"", 0 },
        { L"1F;", 31 },
        { L"123456789", 0xFFFFFFFF },
        { L"-1", 0xFFFFFFFF },
        { L"+A", 10 },
        { L"FFFFFFFF", 0xFFFFFFFF },
        { L"-10", 0xFFFFFFF0 },
    };
    for( const Case& c : cases )
        EXPECT_EQ( ValueCast( StringPtr::ToHexNumber( c.mText ) ), c.mExpected ) << c.mText;
}

TEST( StringPtrTest, CopyStringPadsAndTerminates )
{
    struct Case
    {
        u32 mCount;
        std::wstring mExpected; // the destination's first mCount + 1 units
    };
    const Case cases[] = {
        { 5, std::wstring( L"abc\0\0\0", 6 ) },
        { 2, std::wstring( L"ab\0", 3 ) },
        { 0, std::wstring( L"\0", 1 ) },
        { StringPtr::kWholeText, std::wstring( L"abc\0", 4 ) },
    };
    for( const Case& c : cases )
    {
        wchar_t destination[8];
        std::fill( destination, destination + 8, L'#' );
        EXPECT_EQ( StringPtr::CopyString( destination, L"abc", c.mCount ), destination );
        EXPECT_EQ( std::wstring( destination, c.mExpected.size() ), c.mExpected ) << c.mCount;
        EXPECT_EQ( destination[c.mExpected.size()], L'#' ) << c.mCount;
    }
}

TEST( StringPtrTest, IndexReadsUpToTheTerminator )
{
    StringPtr text( L"ab" );
    EXPECT_EQ( text[0], L'a' );
    EXPECT_EQ( text[2], 0 );
}

#include "Common/StringFormatter.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <string>

namespace
{
const std::wstring kSource = L"..\\..\\Source\\Common\\StringFormatter";

std::wstring ReportOf( const wchar_t* expression, int line )
{
    return std::wstring( L"Build Date : " ) + Log::BuildDate() + L"\r\nAssertion Failed : " + expression + L"\r\n" +
           kSource + L":" + std::to_wstring( line );
}

StringPtr FormatV( wchar_t* buffer, u32 length, const wchar_t* format, ... )
{
    va_list arguments;
    va_start( arguments, format );
    StringPtr result = StringFormatter::FormatBufferV( buffer, length, format, arguments );
    va_end( arguments );
    return result;
}
} // namespace

TEST( StringFormatterTest, Conversions )
{
    void* pointer = reinterpret_cast<void*>( static_cast<uintptr_t>( 0x12AB ) );
    void* high = reinterpret_cast<void*>( static_cast<uintptr_t>( 0xFEDCBA9876543210ull ) );
    struct Case
    {
        String mResult;
        const wchar_t* mExpected;
    };
    const Case cases[] = {
        { StringFormatter::FormatString( L"%p", pointer ), L"00000000000012AB" },
        { StringFormatter::FormatString( L"0x%p", high ), L"0xFEDCBA9876543210" },
        { StringFormatter::FormatString( L"[%ls]", L"wide text" ), L"[wide text]" },
        { StringFormatter::FormatString( L"%ls|%ls", L"", L"b" ), L"|b" },
        // "l" does not widen: 32-bit values in, 32-bit values out.
        { StringFormatter::FormatString( L"%ld %d", static_cast<s32>( -5 ), 7 ), L"-5 7" },
        { StringFormatter::FormatString( L"%lx %x", 0xFFFFFFFFu, 0xABCDu ), L"ffffffff abcd" },
        { StringFormatter::FormatString( L"%.8x", 0x12u ), L"00000012" },
        { StringFormatter::FormatString( L"%3.0f%%", 42.0 ), L" 42%" },
        { StringFormatter::FormatString( L"%.4d/%.2d/%.2d", 24, 2, 3 ), L"0024/02/03" },
        { StringFormatter::FormatString( L"%ls\\%ls", L"C:\\dir", L"name" ), L"C:\\dir\\name" },
        { StringFormatter::FormatString( L"\u00e9\u4e2d%ls", L"\u00fc" ), L"\u00e9\u4e2d\u00fc" },
    };
    for( const Case& c : cases )
        EXPECT_EQ( std::wstring( c.mResult.Str() ), c.mExpected );
}

TEST( StringFormatterTest, FormatStringKeepsAtMost8191Units )
{
    struct Case
    {
        size_t mInput;
        u32 mExpected;
    };
    const Case cases[] = { { 10000, 8191 }, { 8191, 8191 }, { 8190, 8190 } };
    for( const Case& c : cases )
    {
        std::wstring text( c.mInput, L'x' );
        String result = StringFormatter::FormatString( L"%ls", text.c_str() );
        EXPECT_EQ( result.mLength, c.mExpected ) << c.mInput;
        EXPECT_EQ( result.mSize, c.mExpected + 1 );
    }
}

TEST( StringFormatterTest, FormatBufferCutsAndNeverOverruns )
{
    struct Case
    {
        u32 mLength;
        const wchar_t* mExpected;
    };
    const Case cases[] = { { 1, L"" }, { 4, L"abc" }, { 6, L"abcde" }, { 7, L"abcdef" }, { 8, L"abcdef" } };
    for( const Case& c : cases )
    {
        wchar_t buffer[16];
        std::fill( buffer, buffer + 16, L'#' );
        StringPtr result = StringFormatter::FormatBuffer( buffer, c.mLength, L"%ls", L"abcdef" );
        EXPECT_EQ( result.Str(), buffer );
        EXPECT_EQ( std::wstring( buffer ), c.mExpected ) << c.mLength;
        EXPECT_EQ( buffer[c.mLength], L'#' ) << c.mLength;

        std::fill( buffer, buffer + 16, L'#' );
        FormatV( buffer, c.mLength, L"abc%ls", L"def" );
        EXPECT_EQ( std::wstring( buffer ), c.mExpected ) << c.mLength;
        EXPECT_EQ( buffer[c.mLength], L'#' ) << c.mLength;
    }
}

TEST( StringFormatterTest, RefusedPreconditionsAreReportedAndWriteNothingOutside )
{
    LogCapture capture;
    capture.RouteError();
    Log::mTimeStamp = false;
    wchar_t buffer[4] = { L'#', L'#', L'#', L'#' };

    String formatted = StringFormatter::FormatString( _null );
    EXPECT_EQ( formatted.mLength, 0u );
    EXPECT_EQ( formatted.mSize, 0u );

    StringPtr noBuffer = StringFormatter::FormatBuffer( _null, 4, L"x" );
    EXPECT_EQ( noBuffer.Str(), kEmptyText );

    StringPtr noLength = StringFormatter::FormatBuffer( buffer, 0, L"x" );
    EXPECT_EQ( noLength.Str(), kEmptyText );
    EXPECT_EQ( buffer[0], L'#' );

    StringPtr noFormat = StringFormatter::FormatBuffer( buffer, 4, _null );
    EXPECT_EQ( noFormat.Str(), buffer );
    EXPECT_EQ( buffer[0], 0 );
    EXPECT_EQ( buffer[1], L'#' );

    va_list none = _null;
    buffer[0] = L'#';
    StringFormatter::FormatBufferV( buffer, 4, L"%d", none );
    EXPECT_EQ( buffer[0], 0 );

    const wchar_t* bufferCheck = L"buffer != _null && length != 0 && format != _null";
    const wchar_t* argumentsCheck = L"buffer != _null && length != 0 && format != _null && arguments != _null";
    const std::wstring expected[] = {
        ReportOf( L"format != _null", 19 ), ReportOf( bufferCheck, 53 ),     ReportOf( bufferCheck, 53 ),
        ReportOf( bufferCheck, 53 ),        ReportOf( argumentsCheck, 104 ),
    };
    ASSERT_EQ( capture.mPieces.size(), 5u );
    for( size_t index = 0; index < 5; ++index )
        EXPECT_EQ( capture.mPieces[index].mText, expected[index] ) << index;
}

#include "Common/Log.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace
{
const std::wregex kStamp( L"\\d{4}/\\d{2}/\\d{2}-\\d{2}:\\d{2}:\\d{2} " );

std::wstring Repeat( wchar_t character, size_t count )
{
    return std::wstring( count, character );
}
} // namespace

TEST( LogTest, CallbackGetsStampThenTextAndNoLineEnd )
{
    LogCapture capture;
    capture.RouteLog();

    Log::OutputLog( L"[WS] %ls %d", L"status", 200 );

    ASSERT_EQ( capture.mPieces.size(), 2u );
    EXPECT_TRUE( std::regex_match( capture.mPieces[0].mText, kStamp ) ) << capture.mPieces[0].mText;
    EXPECT_FALSE( capture.mPieces[0].mNewLine );
    EXPECT_EQ( capture.mPieces[1], ( LogPiece{ L"[WS] status 200", true } ) );
}

TEST( LogTest, FlagsShapeThePieces )
{
    struct Case
    {
        bool mEnabled;
        bool mTimeStamp;
        bool mNewLine;
        size_t mPieces;
    };
    const Case cases[] = {
        { true, true, false, 2 },
        { true, false, true, 1 },
        { true, false, false, 1 },
        { false, true, true, 0 },
    };
    for( const Case& c : cases )
    {
        LogCapture capture;
        capture.RouteLog();
        Log::mEnabled = c.mEnabled;
        Log::mTimeStamp = c.mTimeStamp;
        Log::mNewLine = c.mNewLine;

        Log::OutputLog( L"text" );

        ASSERT_EQ( capture.mPieces.size(), c.mPieces ) << c.mEnabled << c.mTimeStamp << c.mNewLine;
        if( c.mPieces != 0 )
            EXPECT_EQ( capture.mPieces.back(), ( LogPiece{ L"text", c.mNewLine } ) );
    }
}

TEST( LogTest, LineIsCutAt8191Characters )
{
    LogCapture capture;
    capture.RouteError();
    Log::mTimeStamp = false;

    const std::wstring whole = Repeat( L'a', 8191 );
    Log::OutputError( L"%ls", whole.c_str() );
    Log::OutputError( L"%lsb", whole.c_str() );

    ASSERT_EQ( capture.mPieces.size(), 2u );
    EXPECT_EQ( capture.mPieces[0].mText, whole );
    EXPECT_EQ( capture.mPieces[1].mText, whole );
}

TEST( LogTest, DebuggerOutputGetsStampTextAndLineEnd )
{
    LogCapture settings;
    DebugOutputCapture debugger;

    Log::OutputLog( L"[ZT] plain" );

    ASSERT_EQ( debugger.mPieces.size(), 3u );
    EXPECT_TRUE( std::regex_match( debugger.mPieces[0], kStamp ) ) << debugger.mPieces[0];
    EXPECT_EQ( debugger.mPieces[1], L"[ZT] plain" );
    EXPECT_EQ( debugger.mPieces[2], L"\r\n" );
}

TEST( LogTest, SameOutputWhenCallbackAndUserDataAgree )
{
    struct Case
    {
        LogCallback mLog;
        void* mLogData;
        LogCallback mError;
        void* mErrorData;
        bool mSame;
    };
    LogCallback sink = []( const wchar_t*, void*, bool ) {};
    LogCallback other = []( const wchar_t*, void*, bool ) {};
    int first = 0;
    int second = 0;
    const Case cases[] = {
        { _null, _null, _null, _null, true },   { sink, &first, sink, &first, true },
        { sink, &first, sink, &second, false }, { sink, &first, other, &first, false },
        { sink, _null, _null, _null, false },
    };
    LogCapture settings;
    for( const Case& c : cases )
    {
        Log::mConfig = LogConfig{ c.mLog, c.mLogData, c.mError, c.mErrorData };
        EXPECT_EQ( Log::IsSameOutput(), c.mSame );
    }
}

TEST( LogTest, ErrorReportWrittenOnceWhenOutputsAreTheSame )
{
    LogCapture capture;
    capture.RouteLog();
    capture.RouteError();
    Log::mTimeStamp = false;

    Log::ReportError( L"[ZT] failed %d", 3 );

    ASSERT_EQ( capture.mPieces.size(), 1u );
    EXPECT_EQ( capture.mPieces[0].mText, L"[ZT] failed 3" );
}

TEST( LogTest, ErrorReportGoesToBothOutputsWhenTheyDiffer )
{
    LogCapture capture;
    capture.RouteLog();
    Log::mTimeStamp = false;
    DebugOutputCapture debugger;

    Log::ReportError( L"[ZT] failed %d", 4 );

    ASSERT_EQ( capture.mPieces.size(), 1u );
    EXPECT_EQ( capture.mPieces[0].mText, L"[ZT] failed 4" );
    ASSERT_EQ( debugger.mPieces.size(), 2u );
    EXPECT_EQ( debugger.mPieces[0], L"[ZT] failed 4" );
    EXPECT_EQ( debugger.mPieces[1], L"\r\n" );
}

TEST( LogTest, BuildDateIsMonthDayYearWithSingleBlanks )
{
    const std::wregex form( L"(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) [1-9][0-9]? [0-9]{4}" );
    EXPECT_TRUE( std::regex_match( std::wstring( Log::BuildDate() ), form ) ) << Log::BuildDate();
}

TEST( LogTest, AssertReportTextGoesToErrorOutputOnly )
{
    LogCapture capture;
    capture.RouteError();
    DebugOutputCapture debugger;

    // A '%' in the expression must come out as written.
    Log::AssertReport( L"width % 2 == 0", L"Common/Array", 42 );

    ASSERT_EQ( capture.mPieces.size(), 2u );
    EXPECT_TRUE( std::regex_match( capture.mPieces[0].mText, kStamp ) );
    EXPECT_EQ( capture.mPieces[1], ( LogPiece{ std::wstring( L"Build Date : " ) + Log::BuildDate() +
                                                   L"\r\nAssertion Failed : width % 2 == 0\r\nCommon/Array:42",
                                               true } ) );
    EXPECT_TRUE( debugger.mPieces.empty() );
}

TEST( LogTest, AssertionReportsItsSourceTextAndGoesOn )
{
    LogCapture capture;
    capture.RouteError();
    Log::mTimeStamp = false;

    int reached = 0;
    int index = 5;
    LIB_ASSERT( index < 3, L"..\\..\\Source\\Common\\Test", 7 );
    ++reached;
    LIB_ASSERT( index > 3, L"..\\..\\Source\\Common\\Test", 8 );
    ++reached;

    EXPECT_EQ( reached, 2 );
    ASSERT_EQ( capture.mPieces.size(), 1u );
    EXPECT_EQ( capture.mPieces[0].mText, std::wstring( L"Build Date : " ) + Log::BuildDate() +
                                             L"\r\nAssertion Failed : index < 3\r\n..\\..\\Source\\Common\\Test:7" );
}

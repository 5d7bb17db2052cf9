#include "Common/Memory.h"

#include "Common/Log.h"
#include "LogCapture.h"
#include "MemorySeam.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace
{
const std::wregex kStamp( L"\\d{4}/\\d{2}/\\d{2}-\\d{2}:\\d{2}:\\d{2} " );

std::wstring MemoryAssertReport()
{
    return std::wstring( L"Build Date : " ) + Log::BuildDate() +
           L"\r\nAssertion Failed : pointer != _null\r\n..\\..\\Source\\Common\\Memory:101";
}
} // namespace

TEST( MemoryTest, RefusedSizesGiveNullWithoutReport )
{
    LogCapture capture;
    capture.RouteLog();
    capture.RouteError();
    DebugOutputCapture debugger;

    for( u32 size : { 0u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu } )
        EXPECT_EQ( Memory::HeapAlloc( size ), _null ) << size;
    EXPECT_TRUE( capture.mPieces.empty() );
    EXPECT_TRUE( debugger.mPieces.empty() );
}

TEST( MemoryTest, LargestSizeIsAskedOfTheHeap )
{
    LogCapture capture;
    capture.RouteLog();
    capture.RouteError();

    // The heap may grant or refuse it; a refusal must come with its report.
    void* block = Memory::HeapAlloc( Memory::kLargestBlock );
    EXPECT_TRUE( block != _null || !capture.mPieces.empty() );
    Memory::HeapFree( block );
}

TEST( MemoryTest, BlockIsWritableToItsLastByte )
{
    u8* block = static_cast<u8*>( Memory::HeapAlloc( 100 ) );
    ASSERT_NE( block, _null );
    Memory::MemSet( block, 0xA5, 100 );
    EXPECT_EQ( block[0], 0xA5 );
    EXPECT_EQ( block[99], 0xA5 );
    Memory::HeapFree( block );
    Memory::HeapFree( _null );
}

TEST( MemoryTest, ByteOperations )
{
    const u8 source[4] = { 1, 2, 3, 4 };
    u8 target[4] = { 9, 9, 9, 9 };

    Memory::MemCpy( target, source, 0 );
    Memory::MemSet( target, 0, 0 );
    EXPECT_EQ( target[0], 9 );
    EXPECT_TRUE( Memory::MemEqual( source, target, 0 ) );

    Memory::MemCpy( target, source, 3 );
    EXPECT_TRUE( Memory::MemEqual( source, target, 3 ) );
    EXPECT_FALSE( Memory::MemEqual( source, target, 4 ) );
    EXPECT_EQ( target[3], 9 );

    // A block copied onto itself stays as it is.
    Memory::MemCpy( target, target, 4 );
    const u8 expected[4] = { 1, 2, 3, 9 };
    EXPECT_TRUE( Memory::MemEqual( target, expected, 4 ) );

    Memory::MemSet( target + 1, 0x7F, 2 );
    const u8 filled[4] = { 1, 0x7F, 0x7F, 9 };
    EXPECT_TRUE( Memory::MemEqual( target, filled, 4 ) );
}

TEST( MemoryTest, ExhaustedHeapReportsOnceThenAsserts )
{
    LogCapture capture;
    capture.RouteLog();
    capture.RouteError();
    ScopedHeapLimit limit( 4096 );

    EXPECT_EQ( Memory::HeapAlloc( 8192 ), _null );

    // Both outputs are the same: the error report is written once, then the
    // assertion report, each with its stamp.
    ASSERT_EQ( capture.mPieces.size(), 4u );
    EXPECT_TRUE( std::regex_match( capture.mPieces[0].mText, kStamp ) );
    EXPECT_EQ( capture.mPieces[1], ( LogPiece{ L"[QV] Out of memory", true } ) );
    EXPECT_TRUE( std::regex_match( capture.mPieces[2].mText, kStamp ) );
    EXPECT_EQ( capture.mPieces[3], ( LogPiece{ MemoryAssertReport(), true } ) );
}

TEST( MemoryTest, ExhaustedHeapWithoutCallbacksWritesTwoStampedLines )
{
    LogCapture settings;
    ScopedHeapLimit limit( 4096 );
    DebugOutputCapture debugger;

    EXPECT_EQ( Memory::HeapAlloc( 8192 ), _null );

    ASSERT_EQ( debugger.mPieces.size(), 6u );
    EXPECT_TRUE( std::regex_match( debugger.mPieces[0], kStamp ) );
    EXPECT_EQ( debugger.mPieces[1], L"[QV] Out of memory" );
    EXPECT_EQ( debugger.mPieces[2], L"\r\n" );
    EXPECT_TRUE( std::regex_match( debugger.mPieces[3], kStamp ) );
    EXPECT_EQ( debugger.mPieces[4], MemoryAssertReport() );
    EXPECT_EQ( debugger.mPieces[5], L"\r\n" );
}

TEST( MemoryTest, ExhaustedHeapWithOnlyLogCallback )
{
    LogCapture capture;
    capture.RouteLog();
    Log::mTimeStamp = false;
    ScopedHeapLimit limit( 4096 );
    DebugOutputCapture debugger;

    EXPECT_EQ( Memory::HeapAlloc( 8192 ), _null );

    ASSERT_EQ( capture.mPieces.size(), 1u );
    EXPECT_EQ( capture.mPieces[0].mText, L"[QV] Out of memory" );
    ASSERT_EQ( debugger.mPieces.size(), 4u );
    EXPECT_EQ( debugger.mPieces[0], L"[QV] Out of memory" );
    EXPECT_EQ( debugger.mPieces[1], L"\r\n" );
    EXPECT_EQ( debugger.mPieces[2], MemoryAssertReport() );
    EXPECT_EQ( debugger.mPieces[3], L"\r\n" );
}

TEST( MemoryTest, ReportWhoseOwnAllocationsFailEnds )
{
    LogCapture capture;
    capture.RouteLog();
    capture.RouteError();
    ScopedHeapLimit limit( 0 );

    EXPECT_EQ( Memory::HeapAlloc( 16 ), _null );

    // The stamp and the assertion text cannot be had: they come out empty,
    // and the line of the report itself still arrives.
    ASSERT_EQ( capture.mPieces.size(), 4u );
    EXPECT_EQ( capture.mPieces[0], ( LogPiece{ L"", false } ) );
    EXPECT_EQ( capture.mPieces[1], ( LogPiece{ L"[QV] Out of memory", true } ) );
    EXPECT_EQ( capture.mPieces[3], ( LogPiece{ L"", true } ) );
}

#include "../Common/MemoryGrowth.h"
#include "Common/Compression.h"
#include "Common/MD5.h"
#include "Common/MemoryBuffer.h"
#include "DigestText.h"
#include "GdiObjectCount.h"
#include "HostWindowFixture.h"
#include "LoaderHost.h"
#include "LoaderHostSeam.h"
#include "ZerosContainer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace
{

using plugintest::HostWindowFixture;
using plugintest::TakeTickTimer;

// The library's digest text of bytes.
std::wstring Upper( std::wstring text )
{
    for( wchar_t& character : text )
        if( character >= L'a' && character <= L'z' )
            character = static_cast<wchar_t>( character - L'a' + L'A' );
    return text;
}

class LoaderAttachTest : public HostWindowFixture
{
};

TEST_F( LoaderAttachTest, PluginokComesFirstThenDrawingTimerAndTopWindow )
{
    // What the host had made when the page's function ran.
    HWND topAtCall = _null;
    ULONG_PTR tokenAtCall = 1;
    sOnCall = [&]
    {
        topAtCall = mHost.mTopWindow;
        tokenAtCall = mHost.mGdiplusToken;
    };
    // No loader path: nothing is looked for, but everything else is made.
    EXPECT_EQ( mHost.AttachWindow( mWindow ), 0 );
    EXPECT_EQ( sCalls, std::vector<std::wstring>{ L"pluginok" } );
    EXPECT_EQ( topAtCall, mWindow );
    EXPECT_EQ( tokenAtCall, 0u );
    EXPECT_EQ( mHost.mWindow, mWindow );
    EXPECT_EQ( mHost.mTopWindow, mFrame );
    EXPECT_NE( mHost.mGdiplusToken, 0u );
    EXPECT_NE( mHost.mLoadingImage, _null );
    EXPECT_NE( mHost.mSmallFont, _null );
    EXPECT_NE( mHost.mLargeFont, _null );
    EXPECT_TRUE( TakeTickTimer( mWindow ) );
    EXPECT_EQ( mHost.mDownloadThread, _null );
    EXPECT_EQ( mHost.mSession, _null );
    EXPECT_EQ( mHost.mLoaderProgress, 0.0f );
}

TEST_F( LoaderAttachTest, LocalPrefixesIgnoreLetterCaseAndNeedTheFile )
{
    const std::wstring file = mRoot + L"\\x.lod";
    filetest::WriteBytes( file, { 1, 2, 3 } );
    struct Case
    {
        std::wstring mUrl;
        s32 mResult;
        std::wstring mPath; // the loader path afterwards; "" = the cache path
    };
    const Case cases[] = {
        { L"LOCAL://" + file, 1, file },
        { L"local:\\\\" + file, 1, file },
        { L"Local://" + file, 1, file },
        // One slash is no prefix; a missing file is no error: both go on to
        // the cache and then the download.
        { L"local:/" + file, 0, L"" },
        { L"local://" + mRoot + L"\\missing.lod", 0, L"" },
    };
    for( const Case& c : cases )
    {
        SCOPED_TRACE( std::string( c.mUrl.begin(), c.mUrl.end() ) );
        UseLoaderPath();
        mHost.SetLoader( c.mUrl.c_str(), L"00", 0 );
        EXPECT_EQ( mHost.AttachWindow( mWindow ), c.mResult );
        EXPECT_EQ( std::wstring( mHost.mLoaderPath.Str() ), c.mPath.empty() ? mLoaderPath : c.mPath );
        EXPECT_EQ( mHost.mLoaderProgress, c.mResult == 1 ? 1.0f : 0.0f );
        EXPECT_EQ( mHost.mDownloadThread != _null, c.mResult == 0 );
        mHost.Shutdown();
    }
}

TEST_F( LoaderAttachTest, CachedFileIsUnpackedThenAcceptedByDigestIgnoringCase )
{
    const std::string source = std::string( "Z:" ) + TEST_SOURCE_DIR + "/tests/fixtures/compressed/zlib.bin";
    const std::vector<unsigned char> packed = filetest::ReadBytes( std::wstring( source.begin(), source.end() ) );
    ASSERT_FALSE( packed.empty() );
    MemoryBuffer unpacked;
    unpacked.Assign( packed.data(), static_cast<u32>( packed.size() ), true );
    ASSERT_TRUE( Compression::DecompressBuffer( unpacked ) );
    const std::vector<unsigned char> plain( unpacked.GetData(), unpacked.GetData() + unpacked.GetSize() );
    const std::vector<unsigned char> other = { 9, 9, 9 };

    struct Case
    {
        const char* mName;
        std::vector<unsigned char> mFile;
        std::wstring mDigest;
        s32 mResult;
    };
    const Case cases[] = {
        { "plain, lower case", plain, DigestText( plain ), 1 },
        { "plain, upper case", plain, Upper( DigestText( plain ) ), 1 },
        { "packed: unpacked in place first", packed, Upper( DigestText( plain ) ), 1 },
        { "different file: downloaded", other, DigestText( plain ), 0 },
        // A missing file has the all-zero digest, which is no match either.
        { "no file: downloaded", {}, DigestText( plain ), 0 },
    };
    for( const Case& c : cases )
    {
        SCOPED_TRACE( c.mName );
        UseLoaderPath();
        DeleteFileW( mLoaderPath.c_str() );
        if( !c.mFile.empty() )
            filetest::WriteBytes( mLoaderPath, c.mFile );
        mHost.SetLoader( L"http://127.0.0.1:1/l.lod", c.mDigest.c_str(), 0 );
        EXPECT_EQ( mHost.AttachWindow( mWindow ), c.mResult );
        EXPECT_EQ( mHost.mLoaderProgress, c.mResult == 1 ? 1.0f : 0.0f );
        EXPECT_EQ( mHost.mDownloadThread != _null, c.mResult == 0 );
        if( c.mResult == 1 )
            EXPECT_EQ( filetest::ReadBytes( mLoaderPath ), plain );
        mHost.Shutdown();
    }
}

// A cached container that states more than the largest loader is left as it
// is, unpacked nowhere, and counts as no match: the download follows. (Seen
// before: a 2 MB container of 0x7FFFFFFF zeros, vouched for by the page,
// became a 2 GB loader on every visit.)
TEST_F( LoaderAttachTest, CachedContainerStatingMoreThanTheLargestLoaderIsLeftAsItIs )
{
    const u32 kMiB = 1024 * 1024;
    const std::vector<unsigned char> twoMiB( 2 * kMiB, 0 );
    struct Case
    {
        const char* mName;
        u32 mZeros;
        std::wstring mDigest; // of the zeros
        u32 mLargestLoader;   // 0: the build's
        s32 mResult;
    };
    const Case cases[] = {
        { "0x7FFFFFFF zeros", 0x7FFFFFFF, plugintest::kLargestZerosDigest, 0, 0 },
        { "one byte more than the largest", 2 * kMiB, DigestText( twoMiB ), 2 * kMiB - 1, 0 },
        { "the largest itself", 2 * kMiB, DigestText( twoMiB ), 2 * kMiB, 1 },
    };
    for( const Case& c : cases )
    {
        SCOPED_TRACE( c.mName );
        std::optional<ScopedLargestLoaderSize> largest;
        if( c.mLargestLoader != 0 )
            largest.emplace( c.mLargestLoader );
        const std::vector<unsigned char> container = plugintest::ZerosContainer( c.mZeros );
        UseLoaderPath();
        filetest::WriteBytes( mLoaderPath, container );
        mHost.SetLoader( L"http://127.0.0.1:1/l.lod", c.mDigest.c_str(), 0 );

        MemoryGrowth growth;
        const ULONGLONG start = GetTickCount64();
        EXPECT_EQ( mHost.AttachWindow( mWindow ), c.mResult );
        const ULONGLONG took = GetTickCount64() - start;
        const SIZE_T grown = growth.Finish();
        std::printf( "%s: attach in %llu ms, resident size grown by at most %zu MiB\n", c.mName, took, grown );
        EXPECT_LT( grown, 64u );
        EXPECT_EQ( mHost.mDownloadThread != _null, c.mResult == 0 );
        EXPECT_EQ( filetest::ReadBytes( mLoaderPath ), c.mResult == 0 ? container : twoMiB );
        EXPECT_FALSE( filetest::Exists( mLoaderPath + L".tmp" ) );
        mHost.Shutdown();
    }
}

TEST_F( LoaderAttachTest, ShutdownReleasesEverythingAndASecondRunOnlyResets )
{
    UseLoaderPath();
    mHost.SetLoader( L"http://127.0.0.1:1/l.lod", L"00", 0 );
    mHost.mMessage = L"last words";
    ASSERT_EQ( mHost.AttachWindow( mWindow ), 0 );
    ASSERT_NE( mHost.mDownloadThread, _null );
    ASSERT_NE( mHost.mSession, _null );

    for( int run = 0; run < 2; ++run )
    {
        SCOPED_TRACE( run );
        mHost.Shutdown();
        EXPECT_EQ( mHost.mInstance, _null );
        EXPECT_EQ( mHost.mWindow, _null );
        EXPECT_EQ( mHost.mTopWindow, _null );
        EXPECT_EQ( mHost.mLoaderPath.Length(), 0u );
        EXPECT_EQ( mHost.mLoaderUrl.Length(), 0u );
        EXPECT_EQ( mHost.mGdiplusToken, 0u );
        EXPECT_EQ( mHost.mLoadingImage, _null );
        EXPECT_EQ( mHost.mSmallFont, _null );
        EXPECT_EQ( mHost.mLargeFont, _null );
        EXPECT_EQ( mHost.mDownloadThread, _null );
        EXPECT_EQ( mHost.mSession, _null );
        EXPECT_EQ( mHost.mFocusState, 0xFFFFFFFFu );
        EXPECT_EQ( mHost.mLoaderProgress, 0.0f );
        EXPECT_EQ( std::wstring( mHost.mMessage.Str() ), L"last words" );
    }
}

TEST_F( LoaderAttachTest, PageClosingTheControlFromPluginokLeavesNothingMade )
{
    UseLoaderPath();
    mHost.SetLoader( L"http://127.0.0.1:1/l.lod", L"00", 0 );
    sOnCall = [this] { mHost.Shutdown(); };
    EXPECT_EQ( mHost.AttachWindow( mWindow ), 0 );
    EXPECT_EQ( mHost.mGdiplusToken, 0u );
    EXPECT_EQ( mHost.mLoadingImage, _null );
    EXPECT_EQ( mHost.mDownloadThread, _null );
    EXPECT_EQ( mHost.mSession, _null );
    EXPECT_FALSE( TakeTickTimer( mWindow ) );
}

TEST_F( LoaderAttachTest, AttachPaintingTicksAndShutdownGiveBackEveryDrawingObject )
{
    plugintest::GdiObjectCount count;
    ASSERT_TRUE( count.IsInstalled() );
    ASSERT_EQ( mHost.AttachWindow( mWindow ), 0 );
    // Both texts are drawn: the file was ready but no loader runs.
    mHost.mLoaderProgress = 1.0f;
    mHost.mMessage = L"Start failed";
    for( int tick = 0; tick < 5; ++tick )
    {
        mHost.mLastTick -= 50;
        mHost.Tick();
    }
    mHost.Shutdown();
    // A tick after the shutdown (the timer of a closed control) makes nothing.
    mHost.Tick();

    using plugintest::GdiCounts;
    struct Kind
    {
        const char* mName;
        std::atomic<int> GdiCounts::*mCount;
    };
    const Kind kinds[] = {
        { "memory DCs", &GdiCounts::mMemoryDcs }, { "bitmaps", &GdiCounts::mBitmaps },
        { "window DCs", &GdiCounts::mWindowDcs }, { "graphics", &GdiCounts::mGraphics },
        { "brushes", &GdiCounts::mBrushes },      { "string formats", &GdiCounts::mStringFormats },
        { "fonts", &GdiCounts::mFonts },          { "font families", &GdiCounts::mFontFamilies },
        { "images", &GdiCounts::mImages },        { "GDI+ start-ups", &GdiCounts::mStartups },
    };
    for( const Kind& kind : kinds )
        EXPECT_EQ( ( count.Counts().*kind.mCount ).load(), 0 ) << kind.mName << " left";
    // Five ticks of a DC, a bitmap, a graphics object, two brushes and a
    // format each, the start-up, the image and two fonts.
    EXPECT_GE( count.Counts().mMade.load(), 5 * 6 + 4 );
}

} // namespace

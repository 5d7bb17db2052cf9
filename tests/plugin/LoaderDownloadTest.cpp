#include "../Common/MemoryGrowth.h"
#include "../Common/WaitUntil.h"
#include "../fixtures/HttpTestServer.h"
#include "AllocationLimit.h"
#include "Common/MD5.h"
#include "Common/Time.h"
#include "DigestText.h"
#include "GdiObjectCount.h"
#include "HostWindowFixture.h"
#include "LoaderHost.h"
#include "LoaderHostSeam.h"
#include "Platform/System.h"
#include "Platform/Thread.h"
#include "Platform/WebService.h"
#include "WebServiceSeam.h"
#include "ZentuviaOCX.h"
#include "ZerosContainer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace
{

using plugintest::CountThreads;
using plugintest::HostWindowFixture;
using plugintest::kLargestZerosDigest;
using plugintest::ZerosContainer;

// The stall rule's clock in tests that set it by hand.
u32 sNow = 0;
u32 Now()
{
    return sNow;
}

std::string Narrow( const String& text )
{
    std::string narrow;
    for( u32 i = 0; i < text.Length(); ++i )
        narrow += static_cast<char>( text.Str()[i] );
    return narrow;
}

TEST( LoaderHostNameTest, HostNameIsTheFirstPieceThatIsNoScheme )
{
    struct Case
    {
        const wchar_t* mUrl;
        const char* mHost;
    };
    const Case cases[] = {
        { L"http://a.b:81/x", "a.b" },
        { L"https://a.b/x", "a.b" },
        { L"a.b/x", "a.b" },
        { L" http://a.b/", "a.b" },
        { L"\thttp://a.b/", "a.b" },
        // Only the lower-case scheme is skipped.
        { L"HTTP://a.b/x", "HTTP" },
        { L"http:///x", "x" },
        { L"http://", "" },
        { L"", "" },
    };
    for( const Case& c : cases )
    {
        SCOPED_TRACE( c.mHost );
        EXPECT_EQ( Narrow( LoaderHost::GetHostName( c.mUrl ) ), c.mHost );
    }
}

class LoaderDownloadTest : public HostWindowFixture
{
protected:
    void SetUp() override
    {
        HostWindowFixture::SetUp();
        ASSERT_TRUE( mServer.IsRunning() ) << "the loopback test server did not start";
        ASSERT_TRUE( mServer.Reset() );
        ASSERT_TRUE( mServer.Put( "loader", mLoader ) );
        mDigest = DigestText( mLoader );
    }

    // The host ready to fetch path from the test server, with the mirrors
    // 127.0.0.2 and 127.0.0.3 (or the given "cdnip" value).
    void Prepare( const std::string& path, const std::wstring& cdn = L"127.0.0.2|127.0.0.3" )
    {
        UseLoaderPath();
        mHost.SetLoader( mServer.Url( path ).c_str(), mDigest.c_str(), 0 );
        mHost.AddParameter( L"param0", ( L"cdnip=" + cdn ).c_str() );
    }

    // Ticks the check as the control's timer does until it reports the file
    // saved; on the way, the loader path never holds anything but the loader.
    bool TickUntilSaved()
    {
        bool clean = true;
        const bool saved = WaitUntil(
            [&]
            {
                if( filetest::Exists( mLoaderPath ) && filetest::ReadBytes( mLoaderPath ) != mLoader )
                    clean = false;
                return mHost.CheckDownload();
            } );
        EXPECT_TRUE( clean ) << "something other than the loader was saved";
        return saved;
    }

    // The addresses asked, in order, each once however often it was asked.
    std::vector<std::string> AddressesAsked()
    {
        std::vector<std::string> addresses;
        for( const LoggedRequest& request : mServer.Requests() )
            if( addresses.empty() || addresses.back() != request.mAddress )
                addresses.push_back( request.mAddress );
        return addresses;
    }

    HttpTestServer& mServer = HttpTestServer::Get();
    const std::vector<unsigned char> mLoader = filetest::Pattern( 300000 );
    std::wstring mDigest;
};

TEST_F( LoaderDownloadTest, EachAddressIsAskedWithTheQueryAndTheConfiguredHost )
{
    // The third CDN entry is empty: it keeps its place and asks the host.
    Prepare( "/blob/loader?v=2", L"127.0.0.2||127.0.0.3" );
    struct Case
    {
        u32 mIndex;
        const char* mAddress;
    };
    const Case cases[] = { { 0, "127.0.0.1" }, { 1, "127.0.0.2" }, { 2, "127.0.0.1" }, { 3, "127.0.0.3" } };
    for( const Case& c : cases )
    {
        SCOPED_TRACE( c.mIndex );
        ASSERT_TRUE( mServer.Reset() );
        mHost.mMirrorIndex = c.mIndex;
        mHost.DownloadLoader();
        ASSERT_TRUE( WaitUntil( [this] { return mHost.mLoaderProgress == 1.0f; } ) );
        const std::vector<LoggedRequest> requests = mServer.Requests();
        ASSERT_EQ( requests.size(), 1u );
        EXPECT_EQ( requests[0].mAddress, c.mAddress );
        EXPECT_EQ( requests[0].mPath, "/blob/loader?v=2?pv=10004" );
        // Exactly one Host line, naming the configured host without its port.
        EXPECT_EQ( std::count_if( requests[0].mHeaders.begin(), requests[0].mHeaders.end(),
                                  []( const std::string& line ) { return line.compare( 0, 5, "Host:" ) == 0; } ),
                   1 );
        EXPECT_EQ( requests[0].Header( "Host" ), "127.0.0.1" );
        // One session carries every attempt: a line added to it after the
        // first attempt (its worker stopped) goes with every later one.
        if( &c == cases )
        {
            delete mHost.mDownloadThread;
            mHost.mDownloadThread = _null;
            WebService::AddHeader( L"X-Session: first", mHost.mSession );
        }
        else
        {
            EXPECT_EQ( requests[0].Header( "X-Session" ), "first" );
        }
    }
}

TEST_F( LoaderDownloadTest, AnAttemptGivesWayAfterFiveSecondsWithoutProgressAndTheNextGetsItsOwn )
{
    ASSERT_TRUE( mServer.SetAddressOptions( "127.0.0.1", "stall=0" ) );
    ASSERT_TRUE( mServer.SetAddressOptions( "127.0.0.2", "stall=0" ) );
    Prepare( "/blob/loader" );
    mHost.DownloadLoader();
    ASSERT_TRUE( WaitUntil( [this] { return !mServer.Requests().empty(); } ) );
    EXPECT_EQ( mHost.mStallTick, 0u );

    // The first look at no progress arms the attempt's clock.
    EXPECT_FALSE( mHost.CheckDownload() );
    EXPECT_NE( mHost.mStallTick, 0u );
    struct Case
    {
        u32 mArmedAgoMs;
        u32 mIndex; // afterwards
    };
    // Margins of a second either side of the five: no timing is assumed.
    const Case cases[] = { { 4000, 0 }, { 6000, 1 } };
    for( const Case& c : cases )
    {
        SCOPED_TRACE( c.mArmedAgoMs );
        mHost.mStallTick = Time::GetCurrentTickCount() - c.mArmedAgoMs;
        EXPECT_FALSE( mHost.CheckDownload() );
        EXPECT_EQ( mHost.mMirrorIndex, c.mIndex );
    }
    // The new attempt starts unarmed and is not moved on by the next look.
    EXPECT_EQ( mHost.mStallTick, 0u );
    EXPECT_FALSE( mHost.CheckDownload() );
    EXPECT_NE( mHost.mStallTick, 0u );
    EXPECT_EQ( mHost.mMirrorIndex, 1u );
}

TEST_F( LoaderDownloadTest, BadAddressesGiveWayUntilAGoodOneDelivers )
{
    struct Case
    {
        const char* mName;
        std::vector<std::pair<std::string, std::string>> mOptions; // per address
        std::vector<std::string> mAsked;
    };
    const Case cases[] = {
        // Each attempt has its own five seconds: a stalled host, then a
        // mirror that needs a second for its first byte.
        { "stalled host, slow mirror",
          { { "127.0.0.1", "stall=0" }, { "127.0.0.2", "delay=1000" } },
          { "127.0.0.1", "127.0.0.2" } },
        { "wrong body", { { "127.0.0.1", "wrong=1" } }, { "127.0.0.1", "127.0.0.2" } },
        { "container whose size lies, then a packed loader",
          { { "127.0.0.1", "pack=zlib packsize=1000" }, { "127.0.0.2", "pack=lzma" } },
          { "127.0.0.1", "127.0.0.2" } },
        { "packed in the container", { { "127.0.0.1", "pack=zlib" } }, { "127.0.0.1" } },
        { "cut and resumed", { { "127.0.0.1", "cutfirst=100000" } }, { "127.0.0.1" } },
    };
    for( const Case& c : cases )
    {
        SCOPED_TRACE( c.mName );
        mHost.Shutdown();
        ASSERT_TRUE( mServer.Reset() );
        // Every address must be asked in the configured host's name.
        for( const char* address : { "127.0.0.1", "127.0.0.2", "127.0.0.3" } )
        {
            std::string options = "host=127.0.0.1";
            for( const auto& option : c.mOptions )
                if( option.first == address )
                    options += " " + option.second;
            ASSERT_TRUE( mServer.SetAddressOptions( address, options ) );
        }
        Prepare( "/blob/loader" );
        mHost.DownloadLoader();
        ASSERT_TRUE( TickUntilSaved() );
        EXPECT_EQ( filetest::ReadBytes( mLoaderPath ), mLoader );
        EXPECT_EQ( AddressesAsked(), c.mAsked );
    }
}

TEST_F( LoaderDownloadTest, ErrorAnswersCountAsNoProgress )
{
    ASSERT_TRUE( mServer.SetAddressOptions( "127.0.0.1", "status=404" ) );
    ASSERT_TRUE( mServer.SetAddressOptions( "127.0.0.2", "status=500" ) );
    Prepare( "/blob/loader" );
    mHost.DownloadLoader();
    ASSERT_TRUE( TickUntilSaved() );
    EXPECT_EQ( filetest::ReadBytes( mLoaderPath ), mLoader );
    const std::vector<std::string> asked = { "127.0.0.1", "127.0.0.2", "127.0.0.3" };
    EXPECT_EQ( AddressesAsked(), asked );
}

TEST_F( LoaderDownloadTest, AllAddressesTakenInTurnAndBackToTheHost )
{
    // The host stalls on its first answer only, so it delivers once the
    // mirrors have had their turn.
    ASSERT_TRUE( mServer.SetAddressOptions( "127.0.0.1", "stallfirst=0" ) );
    ASSERT_TRUE( mServer.SetAddressOptions( "127.0.0.2", "status=404" ) );
    ASSERT_TRUE( mServer.SetAddressOptions( "127.0.0.3", "stall=0" ) );
    Prepare( "/blob/loader" );
    mHost.DownloadLoader();
    ASSERT_TRUE( TickUntilSaved() );
    EXPECT_EQ( filetest::ReadBytes( mLoaderPath ), mLoader );
    const std::vector<std::string> asked = { "127.0.0.1", "127.0.0.2", "127.0.0.3", "127.0.0.1" };
    EXPECT_EQ( AddressesAsked(), asked );
    EXPECT_EQ( mHost.mMirrorIndex, 0u );
}

// A finished download is unpacked and hashed once and saved while its file
// stays; a file that has gone (a start could not examine it and someone
// removed it) is saved again from the body verified before. A tick that
// hashed the body again would find the byte changed below and move on to
// the next address.
TEST_F( LoaderDownloadTest, FinishedDownloadIsHashedOnceAndSavedAgainWhenGone )
{
    Prepare( "/blob/loader" );
    mHost.DownloadLoader();
    ASSERT_TRUE( TickUntilSaved() );
    mHost.mDownloadBuffer.GetData()[0] ^= 0xFF;
    for( int tick = 0; tick < 3; ++tick )
        EXPECT_TRUE( mHost.CheckDownload() );
    EXPECT_EQ( filetest::ReadBytes( mLoaderPath ), mLoader ) << "saved once while it stays";

    ASSERT_TRUE( DeleteFileW( mLoaderPath.c_str() ) );
    EXPECT_TRUE( mHost.CheckDownload() );
    std::vector<unsigned char> changed = mLoader;
    changed[0] ^= 0xFF;
    EXPECT_EQ( filetest::ReadBytes( mLoaderPath ), changed );
    EXPECT_EQ( mHost.mMirrorIndex, 0u );
    EXPECT_EQ( mHost.mLoaderProgress, 1.0f );
}

// A save that fails (here a folder holds the name; a full disk does the same)
// reports nothing saved and is tried again on the next ticks from the body
// already verified: no new download, no file left behind.
TEST_F( LoaderDownloadTest, FailedSaveIsTriedAgainOnTheNextTick )
{
    Prepare( "/blob/loader" );
    ASSERT_TRUE( CreateDirectoryW( mLoaderPath.c_str(), _null ) );
    mHost.DownloadLoader();
    ASSERT_TRUE( WaitUntil( [this] { return WebService::ReadProgress( &mHost.mLoaderProgress ) == 1.0f; } ) );
    // The first check hands the body to the unpack worker; the one that
    // finds it back verifies it and fails to save it.
    EXPECT_FALSE( mHost.CheckDownload() );
    ASSERT_TRUE( WaitUntil(
        [this]
        {
            EXPECT_FALSE( mHost.CheckDownload() );
            return mHost.mUnpackThread == _null;
        } ) );
    for( int tick = 0; tick < 3; ++tick )
        EXPECT_FALSE( mHost.CheckDownload() );
    ASSERT_TRUE( RemoveDirectoryW( mLoaderPath.c_str() ) );
    EXPECT_TRUE( mHost.CheckDownload() );
    EXPECT_EQ( filetest::ReadBytes( mLoaderPath ), mLoader );
    EXPECT_EQ( mServer.Requests().size(), 1u );
    EXPECT_EQ( mHost.mTempLoaderFile, 0 );
}

// A loader URL whose host holds what no host name can (a line end, a blank,
// ...) asks nothing: every request names that host in its Host line, also
// those that go to a CDN address. The loading screen then shows the loader
// refusal at 100 %.
TEST_F( LoaderDownloadTest, HostThatCouldBreakTheRequestAsksNothing )
{
    ScopedSupportAddress support( L"help@test.example" );
    const std::wstring port = std::to_wstring( mServer.Port() );
    const std::wstring hosts[] = {
        L"a\r\nX-Injected-Line: 1\r\n\r\nSMUGGLED x HTTP",
        L"127.0.0.1\r\nX-Injected-Line: 1",
        L"a b",
        L"a\tb",
        L"a@127.0.0.1",
        L"a%0d",
        L"a\x7f",
        L"\x00e9t\x00e9",
    };
    for( const std::wstring& host : hosts )
    {
        for( const wchar_t* cdn : { L"", L"127.0.0.1" } )
        {
            SCOPED_TRACE( Narrow( String( host.c_str() ) ) + ( cdn[0] != 0 ? " through the CDN" : "" ) );
            mHost.Shutdown();
            ASSERT_TRUE( mServer.Reset() );
            UseLoaderPath();
            mHost.SetLoader( ( L"http://" + host + L":" + port + L"/blob/loader" ).c_str(), mDigest.c_str(), 0 );
            mHost.AddParameter( L"param0", ( std::wstring( L"cdnip=" ) + cdn ).c_str() );
            mHost.mMirrorIndex = cdn[0] != 0 ? 1 : 0;
            mHost.DownloadLoader();
            EXPECT_EQ( mHost.mDownloadThread, _null ) << "no request was started";
            EXPECT_EQ( mHost.mSession, _null );
            EXPECT_FALSE( mHost.CheckDownload() );
            EXPECT_EQ( std::wstring( mHost.mMessage.Str() ), L"Invalid loader, contact help@test.example" );
            EXPECT_EQ( mHost.mLoaderProgress, 1.0f );
            EXPECT_EQ( mHost.mLoaderModule, _null );
        }
    }
    EXPECT_TRUE( mServer.Requests().empty() );
}

// A CDN address that a host name cannot be is passed over for the next one;
// the configured host can always be asked.
TEST_F( LoaderDownloadTest, CdnAddressThatCouldBreakTheRequestIsPassedOver )
{
    struct Case
    {
        const wchar_t* mCdn;
        u32 mIndex; // of the attempt that is asked
        const char* mAddress;
    };
    const Case cases[] = {
        { L"127.0.0.2\r\nX-Injected-Line: 1|127.0.0.3 x|127.0.0.4", 3, "127.0.0.4" },
        { L"127.0.0.2/x|127.0.0.3?", 0, "127.0.0.1" },
    };
    for( const Case& c : cases )
    {
        SCOPED_TRACE( Narrow( String( c.mCdn ) ) );
        mHost.Shutdown();
        ASSERT_TRUE( mServer.Reset() );
        Prepare( "/blob/loader", c.mCdn );
        mHost.mMirrorIndex = 1;
        mHost.DownloadLoader();
        EXPECT_EQ( mHost.mMirrorIndex, c.mIndex );
        ASSERT_TRUE( TickUntilSaved() );
        EXPECT_EQ( AddressesAsked(), std::vector<std::string>{ c.mAddress } );
        for( const LoggedRequest& request : mServer.Requests() )
            EXPECT_FALSE( request.HasHeader( "X-Injected-Line" ) );
    }
}

TEST_F( LoaderDownloadTest, FileInUseIsSavedAsAThreadIdCopyThatShutdownDeletes )
{
    wchar_t id[16];
    std::swprintf( id, 16, L"%.8x", static_cast<unsigned>( GetCurrentThreadId() ) );
    struct Case
    {
        std::wstring mName;
        std::wstring mCopy;
    };
    const Case cases[] = {
        { L"zentuvia-64.lod", std::wstring( L"zentuvia-64-" ) + id + L".lod" },
        // Without a '.' the extension is empty (the platform drops the
        // trailing dot from the file's name).
        { L"loader", std::wstring( L"loader-" ) + id + L"." },
        // A '.' in the folder's name is not the file's extension: the copy
        // stays beside the file.
        { L"e3.v2\\game", std::wstring( L"e3.v2\\game-" ) + id + L"." },
    };
    ASSERT_TRUE( CreateDirectoryW( ( mRoot + L"\\e3.v2" ).c_str(), _null ) );
    for( const Case& c : cases )
    {
        SCOPED_TRACE( std::string( c.mName.begin(), c.mName.end() ) );
        mHost.Shutdown();
        Prepare( "/blob/loader" );
        UseLoaderPath( c.mName );
        filetest::WriteBytes( mLoaderPath, { 1 } );
        // Open without sharing: the old file can be neither deleted nor replaced.
        UniqueFileHandle inUse(
            CreateFileW( mLoaderPath.c_str(), GENERIC_READ, 0, _null, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, _null ) );
        ASSERT_TRUE( inUse.IsValid() );
        mHost.DownloadLoader();
        ASSERT_TRUE( WaitUntil( [this] { return mHost.CheckDownload(); } ) );
        const std::wstring copy = mRoot + L"\\" + c.mCopy;
        EXPECT_EQ( std::wstring( mHost.mLoaderPath.Str() ), copy );
        EXPECT_EQ( mHost.mTempLoaderFile, 1 );
        EXPECT_EQ( filetest::ReadBytes( copy ), mLoader );
        mHost.Shutdown();
        EXPECT_FALSE( filetest::Exists( copy ) );
    }
}

TEST_F( LoaderDownloadTest, ShutdownAtAnyPointOfADownloadEndsSoonAndLeavesNoThread )
{
    struct Case
    {
        const char* mName;
        const char* mOptions;           // of the configured host
        std::function<bool()> mReached; // the moment of the shutdown
        ULONGLONG mBoundMs;             // generous: only a hang fails
    };
    // Up to a second for the transfer to notice the stop (the service's
    // bound, after which the worker is let go); the pause between attempts
    // ends at once.
    const Case cases[] = {
        { "during the transfer", "stall=100000", [this] { return mHost.mLoaderProgress > 0.0f; }, 6000 },
        { "during a stall", "stall=0", [this] { return !mServer.Requests().empty(); }, 6000 },
        { "right after a mirror switch", "stall=0",
          [this]
          {
              mHost.CheckDownload();
              return mHost.mMirrorIndex == 1;
          },
          6000 },
        // The service pauses a second after an error answer before it asks again.
        { "during the pause between retries", "status=500",
          [this] { return !mServer.Requests().empty() && mHost.mLoaderProgress == 0.0f; }, 999 },
    };
    ULONGLONG longest = 0;
    for( const Case& c : cases )
    {
        SCOPED_TRACE( c.mName );
        ASSERT_TRUE( mServer.Reset() );
        ASSERT_TRUE( mServer.SetAddressOptions( "127.0.0.1", c.mOptions ) );
        ASSERT_TRUE( mServer.SetAddressOptions( "127.0.0.2", "stall=0" ) );
        const int threadsBefore = CountThreads();
        plugintest::GdiObjectCount drawing;
        Prepare( "/blob/loader" );
        ASSERT_EQ( mHost.AttachWindow( mWindow ), 0 );
        ASSERT_TRUE( WaitUntil( c.mReached ) );
        const ULONGLONG start = GetTickCount64();
        mHost.Shutdown();
        const ULONGLONG took = GetTickCount64() - start;
        longest = std::max( longest, took );
        std::printf( "shutdown %s: %llu ms\n", c.mName, took );
        EXPECT_LE( took, c.mBoundMs );
        EXPECT_EQ( mHost.mDownloadThread, _null );
        EXPECT_TRUE( drawing.AllGivenBack() );
        EXPECT_TRUE( WaitUntil( [threadsBefore] { return CountThreads() <= threadsBefore; } ) )
            << CountThreads() << " threads, " << threadsBefore << " before";
        mHost.mInstance = GetModuleHandleW( _null );
    }
    RecordProperty( "LongestShutdownMs", static_cast<int>( longest ) );
    std::printf( "longest shutdown: %llu ms\n", longest );
}

// The boundary of the stall rule, on the rule's own clock: five seconds
// without a byte and without progress pass, the next millisecond switches,
// also where the clock wraps.
TEST_F( LoaderDownloadTest, StallGivesWayOnlyAfterMoreThanFiveSecondsAlsoWhereTheClockWraps )
{
    ScopedTickCount clock( &Now );
    const u32 starts[] = { 1000, 0xFFFFFFFFu - 2000 };
    for( u32 armedAt : starts )
    {
        SCOPED_TRACE( armedAt );
        mHost.Shutdown();
        ASSERT_TRUE( mServer.Reset() );
        ASSERT_TRUE( mServer.SetAddressOptions( "127.0.0.1", "stall=0" ) );
        ASSERT_TRUE( mServer.SetAddressOptions( "127.0.0.2", "stall=0" ) );
        Prepare( "/blob/loader" );
        mHost.DownloadLoader();
        ASSERT_TRUE( WaitUntil( [this] { return !mServer.Requests().empty(); } ) );
        sNow = armedAt;
        EXPECT_FALSE( mHost.CheckDownload() );
        EXPECT_EQ( mHost.mStallTick, armedAt );
        sNow = armedAt + LoaderHost::kStallMilliseconds;
        EXPECT_FALSE( mHost.CheckDownload() );
        EXPECT_EQ( mHost.mMirrorIndex, 0u );
        sNow = armedAt + LoaderHost::kStallMilliseconds + 1;
        EXPECT_FALSE( mHost.CheckDownload() );
        EXPECT_EQ( mHost.mMirrorIndex, 1u );
    }
}

// Without a stated length the progress stays at 0.0 until the end: the bytes
// that keep coming hold the address, however long the download takes.
TEST_F( LoaderDownloadTest, SlowAnswerWithoutALengthFinishesOnItsAddress )
{
    const std::vector<unsigned char> loader = filetest::Pattern( 60000 );
    ASSERT_TRUE( mServer.Put( "small", loader ) );
    mDigest = DigestText( loader );
    ScopedTickCount clock( &Now );
    const char* options[] = { "nolength=1 rate=20000", "chunked=1 rate=20000" };
    for( const char* option : options )
    {
        SCOPED_TRACE( option );
        mHost.Shutdown();
        ASSERT_TRUE( mServer.Reset() );
        ASSERT_TRUE( mServer.SetAddressOptions( "127.0.0.1", option ) );
        Prepare( "/blob/small" );
        mHost.DownloadLoader();
        // Each look that finds new bytes comes six seconds after the last.
        sNow = 1000;
        u32 seen = 0;
        ASSERT_TRUE( WaitUntil(
            [&]
            {
                const u32 received = WebService::ReadReceived( &mHost.mLoaderReceived );
                if( received == seen )
                    return mHost.CheckDownload();
                seen = received;
                sNow += 6000;
                return mHost.CheckDownload();
            } ) );
        EXPECT_GT( sNow, 1000u + 2 * 6000u ) << "the download spanned more than one stall's time";
        EXPECT_EQ( filetest::ReadBytes( mLoaderPath ), loader );
        EXPECT_EQ( mHost.mMirrorIndex, 0u );
        const std::vector<std::string> asked = { "127.0.0.1" };
        EXPECT_EQ( AddressesAsked(), asked );
    }
}

// A loader larger than the build allows is never completed, so never saved.
TEST_F( LoaderDownloadTest, LoaderLargerThanTheLargestLoaderIsNeverSaved )
{
    ScopedLargestLoaderSize largest( static_cast<u32>( mLoader.size() ) - 1 );
    Prepare( "/blob/loader" );
    mHost.DownloadLoader();
    ASSERT_TRUE( WaitUntil(
        [this]
        {
            EXPECT_FALSE( mHost.CheckDownload() );
            return mServer.Requests().size() >= 3;
        } ) );
    EXPECT_LT( WebService::ReadProgress( &mHost.mLoaderProgress ), 1.0f );
    EXPECT_FALSE( filetest::Exists( mLoaderPath ) );
}

// A worker held in a name lookup that never answers cannot see a stop: the
// address switch and the shutdown each let it go within the service's bound,
// a new session carries the next attempt, and the module stays loaded until
// every let-go worker has ended by itself.
TEST_F( LoaderDownloadTest, SwitchAndShutdownDuringALookupThatNeverAnswersReturnWithinTheBound )
{
    ASSERT_EQ( AfxGetModule(), &theApp );
    const u32 liveBefore = Thread::CountLiveWorkers();
    const int threadsBefore = CountThreads();
    ASSERT_EQ( AfxDllCanUnloadNow(), S_OK );
    ScopedTickCount clock( &Now );
    ScopedSilentLookup lookup;
    Prepare( "/blob/loader" );
    mHost.DownloadLoader();
    ASSERT_TRUE( WaitUntil( [] { return ScopedSilentLookup::Held() == 1; } ) );
    CURL* firstSession = mHost.mSession;

    sNow = 1000;
    EXPECT_FALSE( mHost.CheckDownload() );
    sNow += LoaderHost::kStallMilliseconds + 1;
    ULONGLONG start = GetTickCount64();
    EXPECT_FALSE( mHost.CheckDownload() );
    const ULONGLONG switchTook = GetTickCount64() - start;
    EXPECT_EQ( mHost.mMirrorIndex, 1u );
    EXPECT_NE( mHost.mSession, _null );
    EXPECT_NE( mHost.mSession, firstSession ) << "the let-go worker took the first session";
    ASSERT_TRUE( WaitUntil( [] { return ScopedSilentLookup::Held() == 2; } ) );
    EXPECT_EQ( AfxDllCanUnloadNow(), S_FALSE );

    start = GetTickCount64();
    mHost.Shutdown();
    const ULONGLONG shutdownTook = GetTickCount64() - start;
    std::printf( "switch: %llu ms, shutdown: %llu ms, each during a silent lookup\n", switchTook, shutdownTook );
    // Far below the lookup's last resort: neither waited for the lookup.
    EXPECT_LT( switchTook, ScopedSilentLookup::kLastResortMs / 2 );
    EXPECT_LT( shutdownTook, ScopedSilentLookup::kLastResortMs / 2 );
    EXPECT_EQ( mHost.mDownloadThread, _null );
    EXPECT_EQ( ScopedSilentLookup::Held(), 2u );
    EXPECT_EQ( Thread::CountLiveWorkers(), liveBefore + 2 );
    EXPECT_EQ( AfxDllCanUnloadNow(), S_FALSE );

    // The lookups answer: both workers end by themselves, each destroying
    // the session it kept, and the module may go.
    lookup.Release();
    ASSERT_TRUE( WaitUntil( [liveBefore] { return Thread::CountLiveWorkers() == liveBefore; } ) );
    EXPECT_TRUE( WaitUntil( [threadsBefore] { return CountThreads() <= threadsBefore; } ) )
        << CountThreads() << " threads, " << threadsBefore << " before";
    EXPECT_EQ( AfxDllCanUnloadNow(), S_OK );
    mHost.mInstance = GetModuleHandleW( _null );
}

// A 2 MB container that states (and truly unpacks to) 0x7FFFFFFF zeros is
// refused at once, before anything of that size is allocated: it counts as
// a body that does not unpack, so the next address is asked and nothing is
// saved, also when the page vouches for the zeros' digest.
TEST_F( LoaderDownloadTest, ContainerStatingMoreThanTheLargestLoaderIsRefusedAtOnce )
{
    const std::vector<unsigned char> bomb = ZerosContainer( 0x7FFFFFFF );
    std::printf( "container of 0x7FFFFFFF zeros: %zu bytes\n", bomb.size() );
    ASSERT_TRUE( mServer.Put( "bomb", bomb ) );
    const std::wstring digests[] = { mDigest, kLargestZerosDigest };
    for( const std::wstring& digest : digests )
    {
        SCOPED_TRACE( Narrow( String( digest.c_str() ) ) );
        mHost.Shutdown();
        ASSERT_TRUE( mServer.Reset() );
        UseLoaderPath();
        mHost.SetLoader( mServer.Url( "/blob/bomb" ).c_str(), digest.c_str(), 0 );
        mHost.AddParameter( L"param0", L"cdnip=127.0.0.2|127.0.0.3" );
        MemoryGrowth growth;
        const ULONGLONG start = GetTickCount64();
        mHost.DownloadLoader();
        // Every address in turn serves the container and is refused; the
        // host is asked again after them.
        ASSERT_TRUE( WaitUntil(
            [this]
            {
                EXPECT_FALSE( mHost.CheckDownload() );
                return AddressesAsked().size() >= 4;
            } ) );
        const ULONGLONG took = GetTickCount64() - start;
        const SIZE_T grown = growth.Finish();
        std::printf( "three refusals in %llu ms, resident size grown by at most %zu MiB\n", took, grown );
        RecordProperty( "RefusalsMs", static_cast<int>( took ) );
        RecordProperty( "ResidentGrowthMiB", static_cast<int>( grown ) );
        EXPECT_LT( grown, 64u ) << "the stated size was allocated";
        EXPECT_FALSE( filetest::Exists( mLoaderPath ) );
        const std::vector<std::string> asked = { "127.0.0.1", "127.0.0.2", "127.0.0.3", "127.0.0.1" };
        std::vector<std::string> first = AddressesAsked();
        first.resize( 4 );
        EXPECT_EQ( first, asked );
    }
}

// While the unpack worker works (here held before it starts), the window
// thread goes on: each check returns at once and the loading screen is
// drawn. Once the result is in, the worker posts a tick to the window so that
// the next check comes at once, and that check saves the unpacked loader.
TEST_F( LoaderDownloadTest, WindowThreadGoesOnWhileTheUnpackRuns )
{
    ASSERT_TRUE( mServer.SetAddressOptions( "127.0.0.1", "pack=zlib" ) );
    Prepare( "/blob/loader" );
    mHost.mWindow = mWindow;
    ScopedHeldUnpack held;
    mHost.DownloadLoader();
    ASSERT_TRUE( WaitUntil( [this] { return WebService::ReadProgress( &mHost.mLoaderProgress ) == 1.0f; } ) );
    ULONGLONG longest = 0;
    for( int tick = 0; tick < 5; ++tick )
    {
        const ULONGLONG start = GetTickCount64();
        EXPECT_FALSE( mHost.CheckDownload() );
        mHost.Tick();
        longest = std::max( longest, GetTickCount64() - start );
    }
    ASSERT_TRUE( WaitUntil( [] { return ScopedHeldUnpack::Held() == 1; } ) );
    EXPECT_FALSE( mHost.CheckDownload() );
    std::printf( "longest tick while the unpack was held: %llu ms\n", longest );
    EXPECT_LT( longest, ScopedHeldUnpack::kLastResortMs / 2 ) << "a tick waited for the unpack";
    EXPECT_NE( mHost.mUnpackThread, _null );
    EXPECT_EQ( mHost.mDownloadBuffer.GetSize(), 0u ) << "the body is the worker's";
    EXPECT_FALSE( filetest::Exists( mLoaderPath ) );

    held.Release();
    MSG tick = {};
    ASSERT_TRUE( WaitUntil( [&] { return PeekMessageW( &tick, mWindow, WM_TIMER, WM_TIMER, PM_REMOVE ) != FALSE; } ) );
    EXPECT_EQ( tick.wParam, LoaderHost::kTickTimer );
    EXPECT_TRUE( mHost.CheckDownload() );
    EXPECT_EQ( mHost.mUnpackThread, _null );
    EXPECT_EQ( filetest::ReadBytes( mLoaderPath ), mLoader );
}

// A body whose unpacked block cannot be had (the ordinary allocator runs out
// on the unpack worker) comes back as it stood and counts as one of another
// digest: the next address is asked, nothing is saved, and the host is not
// left waiting for a result that never comes.
TEST_F( LoaderDownloadTest, UnpackOutOfMemoryGivesWayToTheNextAddress )
{
    ASSERT_TRUE( mServer.SetAddressOptions( "127.0.0.1", "pack=zlib" ) );
    // The next address sends no body, so that nothing more of size is
    // allocated while the limit holds.
    ASSERT_TRUE( mServer.SetAddressOptions( "127.0.0.2", "stall=0" ) );
    Prepare( "/blob/loader" );
    mHost.DownloadLoader();
    ASSERT_TRUE( WaitUntil( [this] { return WebService::ReadProgress( &mHost.mLoaderProgress ) == 1.0f; } ) );
    const u32 liveBefore = Thread::CountLiveWorkers();
    {
        ScopedAllocationLimit limit( mLoader.size() - 1 );
        ASSERT_TRUE( WaitUntil(
            [this]
            {
                EXPECT_FALSE( mHost.CheckDownload() );
                return mHost.mMirrorIndex == 1;
            } ) );
    }
    EXPECT_EQ( mHost.mUnpackThread, _null );
    EXPECT_FALSE( filetest::Exists( mLoaderPath ) );
    ASSERT_TRUE( WaitUntil( [this] { return AddressesAsked().size() == 2; } ) );
    EXPECT_EQ( AddressesAsked()[1], "127.0.0.2" );
    // The unpack worker has ended; the new attempt's download runs on.
    EXPECT_TRUE( WaitUntil( [liveBefore] { return Thread::CountLiveWorkers() <= liveBefore; } ) );
}

// A shutdown or an address switch while a large (but allowed) container is
// unpacked or hashed returns within the service's bound; a worker that has
// not ended by then is let go, gives nothing back and frees what it holds,
// and the workers end.
TEST_F( LoaderDownloadTest, ShutdownOrSwitchDuringAnUnpackReturnsWithinTheBound )
{
    const u32 size = 200 * 1024 * 1024;
    ASSERT_TRUE( mServer.Put( "large", ZerosContainer( size ) ) );
    struct Case
    {
        const char* mName;
        bool mHeld;     // the worker stays held before the unpack until afterwards
        bool mShutdown; // else an address switch
    };
    const Case cases[] = {
        { "shutdown, held before the unpack", true, true },
        { "shutdown during the unpack", false, true },
        { "switch, held before the unpack", true, false },
        { "switch during the unpack", false, false },
    };
    for( const Case& c : cases )
    {
        SCOPED_TRACE( c.mName );
        mHost.Shutdown();
        ASSERT_TRUE( mServer.Reset() );
        const u32 liveBefore = Thread::CountLiveWorkers();
        const int threadsBefore = CountThreads();
        UseLoaderPath();
        mHost.SetLoader( mServer.Url( "/blob/large" ).c_str(), mDigest.c_str(), 0 );
        MemoryGrowth growth;
        std::optional<ScopedHeldUnpack> held( std::in_place );
        mHost.DownloadLoader();
        ASSERT_TRUE( WaitUntil( [this] { return WebService::ReadProgress( &mHost.mLoaderProgress ) == 1.0f; } ) );
        EXPECT_FALSE( mHost.CheckDownload() );
        ASSERT_TRUE( WaitUntil( [] { return ScopedHeldUnpack::Held() == 1; } ) );
        if( !c.mHeld )
            held.reset();

        const ULONGLONG start = GetTickCount64();
        if( c.mShutdown )
            mHost.Shutdown();
        else
            mHost.DownloadLoader();
        const ULONGLONG took = GetTickCount64() - start;
        std::printf( "%s: %llu ms\n", c.mName, took );
        EXPECT_LT( took, 3000u );
        EXPECT_EQ( mHost.mUnpackThread, _null );
        EXPECT_FALSE( filetest::Exists( mLoaderPath ) );

        held.reset();
        mHost.Shutdown();
        ASSERT_TRUE( WaitUntil( [liveBefore] { return Thread::CountLiveWorkers() == liveBefore; } ) );
        // What the unpack held is given back (the sampler's own thread ends
        // here too).
        const SIZE_T peak = growth.Finish();
        std::printf( "%s: resident size grown by at most %zu MiB, %zu MiB after\n", c.mName, peak, growth.GrownNow() );
        EXPECT_LT( growth.GrownNow(), 100u );
        EXPECT_TRUE( WaitUntil( [threadsBefore] { return CountThreads() <= threadsBefore; } ) )
            << CountThreads() << " threads, " << threadsBefore << " before";
        mHost.mInstance = GetModuleHandleW( _null );
    }
}

} // namespace

#include "Platform/WebService.h"

#include "../Common/MemoryGrowth.h"
#include "../Common/WaitUntil.h"
#include "../fixtures/HttpTestServer.h"
#include "AllocationLimit.h"
#include "Common/Log.h"
#include "Common/MemoryBuffer.h"
#include "Platform/Thread.h"
#include "Platform/WebSession.h"
#include "Platform/Windows.h"
#include "WebServiceSeam.h"

#include <gtest/gtest.h>
#include <psapi.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{

constexpr u32 kSynchronous = 10000;
// The line of each attempt made on a handle of its own, once the attempt has ended.
const wchar_t kFinishLine[] = L"[WS] Web download finish : ";

// Collects whole log lines, from any thread, while it lives.
class LineCapture
{
public:
    LineCapture() : mSaved( Log::mConfig )
    {
        Log::mConfig.mLogCallback = &Receive;
        Log::mConfig.mLogUserData = this;
    }

    ~LineCapture() { Log::mConfig = mSaved; }

    std::vector<std::wstring> Lines( const std::wstring& prefix )
    {
        std::lock_guard<std::mutex> hold( mLock );
        std::vector<std::wstring> lines;
        for( const std::wstring& line : mLines )
            if( line.compare( 0, prefix.size(), prefix ) == 0 )
                lines.push_back( line );
        return lines;
    }

    // Asks worker to stop the moment it logs a line starting with prefix, so
    // that the stop lands at that point of its work whatever the machine's load.
    void RequestStopOn( const std::wstring& prefix, Thread* worker )
    {
        std::lock_guard<std::mutex> hold( mLock );
        mStopPrefix = prefix;
        mStopWorker = worker;
    }

private:
    static void Receive( const wchar_t* text, void* userData, bool newLine )
    {
        LineCapture* self = static_cast<LineCapture*>( userData );
        std::lock_guard<std::mutex> hold( self->mLock );
        // The time stamp comes as a piece of its own, without a line end.
        if( !newLine )
            return;
        self->mLines.push_back( text );
        const std::wstring& line = self->mLines.back();
        // On its own thread Stop only requests the stop.
        if( self->mStopWorker != _null && self->mStopWorker->mId == GetCurrentThreadId() &&
            line.compare( 0, self->mStopPrefix.size(), self->mStopPrefix ) == 0 )
            self->mStopWorker->Stop();
    }

    LogConfig mSaved;
    std::mutex mLock;
    std::vector<std::wstring> mLines;
    std::wstring mStopPrefix;
    Thread* mStopWorker = _null;
};

std::vector<unsigned char> Bytes( const MemoryBuffer& buffer )
{
    if( buffer.GetSize() == 0 )
        return {};
    return std::vector<unsigned char>( buffer.GetData(), buffer.GetData() + buffer.GetSize() );
}

std::vector<unsigned char> Bytes( const char* text )
{
    return std::vector<unsigned char>( text, text + std::strlen( text ) );
}

// Destroys a worker's Thread and gives the milliseconds that took.
ULONGLONG Stop( std::unique_ptr<Thread>& worker )
{
    const ULONGLONG start = GetTickCount64();
    worker.reset();
    return GetTickCount64() - start;
}

class WebServiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE( mServer.IsRunning() ) << "the loopback test server did not start";
        ASSERT_TRUE( mServer.Reset() );
    }

    void TearDown() override
    {
        mWorker.reset();
        WebService::DestroySession( mSession );
    }

    void Start( const std::string& path, CURL* session = _null, u32 rangeStart = 0, u32 rangeEnd = WebService::kOpenEnd,
                const wchar_t* cookie = L"" )
    {
        mWorker.reset( WebService::Download( mServer.Url( path ).c_str(), &mTarget, 0, &mProgress, rangeStart, rangeEnd,
                                             session, cookie ) );
        ASSERT_NE( mWorker, _null );
    }

    float Progress() const { return WebService::ReadProgress( &mProgress ); }

    bool WaitForCompletion()
    {
        return WaitUntil( [this] { return Progress() == 1.0f; } );
    }

    // Attempts that have ended, each with its answer handled.
    size_t EndedAttempts() { return mLog.Lines( kFinishLine ).size(); }

    // The worker has dropped its download task and begun a cycle with nothing to do.
    bool WaitForIdleWorker()
    {
        return WaitUntil( [this] { return __atomic_load_n( &mWorker->mIdle, __ATOMIC_SEQ_CST ) == 1; } );
    }

    std::vector<std::string> Ranges()
    {
        std::vector<std::string> ranges;
        for( const LoggedRequest& request : mServer.Requests() )
            ranges.push_back( request.Header( "Range" ) );
        return ranges;
    }

    HttpTestServer& mServer = HttpTestServer::Get();
    LineCapture mLog;
    MemoryBuffer mTarget;
    float mProgress = -1.0f;
    CURL* mSession = _null;
    std::unique_ptr<Thread> mWorker;
};

TEST_F( WebServiceTest, WholeAnswerLandsExactlyAndProgressEndsAtOne )
{
    const u32 sizes[] = { 0, 1, 100000, 3 * 1024 * 1024 + 5 };
    for( u32 size : sizes )
    {
        SCOPED_TRACE( size );
        ASSERT_TRUE( mServer.Reset() );
        Start( "/file/" + std::to_string( size ) );
        ASSERT_TRUE( WaitForCompletion() );
        EXPECT_EQ( Bytes( mTarget ), HttpTestServer::Pattern( 0, size ) );
        // The cursor stands behind the last byte received.
        EXPECT_EQ( mTarget.GetRemaining(), 0u );
        // The worker goes idle without a further request.
        ASSERT_TRUE( WaitForIdleWorker() );
        EXPECT_EQ( mServer.Requests().size(), 1u );
        Stop( mWorker );
    }
}

TEST_F( WebServiceTest, AnswerWithoutLengthCompletes )
{
    Start( "/nolength=1/file/70000" );
    ASSERT_TRUE( WaitForCompletion() );
    EXPECT_EQ( Bytes( mTarget ), HttpTestServer::Pattern( 0, 70000 ) );
}

TEST_F( WebServiceTest, RetriesResumeFromTheFirstMissingByte )
{
    struct Case
    {
        const char* mOptions;
        u32 mSize;
        std::vector<std::string> mRanges;
    };
    const Case cases[] = {
        // Cut on every answer: three attempts, each picking up where the last stopped.
        { "cut=40000", 100000, { "", "bytes=40000-", "bytes=80000-" } },
        // Cut on the first answer only.
        { "cutfirst=12345", 50000, { "", "bytes=12345-" } },
        // Two server errors before a good answer: nothing of their bodies is kept.
        { "fail=2/code=500", 30000, { "", "", "" } },
        // An error after part of the resource arrived: the next attempt asks
        // again from the same byte.
        { "cutfirst=7000/failon=2/code=503", 20000, { "", "bytes=7000-", "bytes=7000-" } },
    };
    for( const Case& c : cases )
    {
        SCOPED_TRACE( c.mOptions );
        ASSERT_TRUE( mServer.Reset() );
        Start( "/" + std::string( c.mOptions ) + "/file/" + std::to_string( c.mSize ) );
        ASSERT_TRUE( WaitForCompletion() );
        EXPECT_EQ( Bytes( mTarget ), HttpTestServer::Pattern( 0, c.mSize ) );
        EXPECT_EQ( Ranges(), c.mRanges );
        Stop( mWorker );
    }
}

TEST_F( WebServiceTest, QueryIsSentAsGivenAndAnyLoopbackAddressAnswers )
{
    // The resume keeps the query, and each address keeps its own counts.
    const char* addresses[] = { "127.0.0.1", "127.0.0.3" };
    for( const char* address : addresses )
    {
        SCOPED_TRACE( address );
        ASSERT_TRUE( mServer.Reset() );
        mWorker.reset( WebService::Download( mServer.Url( "/cutfirst=5000/file/20000?pv=1?x=2", address ).c_str(),
                                             &mTarget, 0, &mProgress, 0, WebService::kOpenEnd, _null, L"" ) );
        ASSERT_TRUE( WaitForCompletion() );
        EXPECT_EQ( Bytes( mTarget ), HttpTestServer::Pattern( 0, 20000 ) );
        const std::vector<LoggedRequest> requests = mServer.Requests();
        ASSERT_EQ( requests.size(), 2u );
        for( const LoggedRequest& request : requests )
        {
            EXPECT_EQ( request.mPath, "/cutfirst=5000/file/20000?pv=1?x=2" );
            EXPECT_EQ( request.mAddress, address );
        }
        EXPECT_EQ( requests[1].Header( "Range" ), "bytes=5000-" );
        Stop( mWorker );
    }
}

TEST_F( WebServiceTest, ServerIgnoringTheRangeOfAResumeLeavesNoDuplicate )
{
    // The resumed attempt gets 200 with the whole resource: the bytes held are
    // dropped and the next attempt asks for the whole resource again.
    Start( "/cutfirst=25000/norange=1/file/60000" );
    ASSERT_TRUE( WaitForCompletion() );
    EXPECT_EQ( Bytes( mTarget ), HttpTestServer::Pattern( 0, 60000 ) );
    const std::vector<std::string> expected = { "", "bytes=25000-", "" };
    EXPECT_EQ( Ranges(), expected );
}

TEST_F( WebServiceTest, StalledAnswerIsGivenUpAndResumed )
{
    // libcurl gives up after 10 seconds below 1 byte per second.
    Start( "/stallfirst=15000/file/40000" );
    ASSERT_TRUE( WaitForCompletion() );
    EXPECT_EQ( Bytes( mTarget ), HttpTestServer::Pattern( 0, 40000 ) );
    const std::vector<std::string> expected = { "", "bytes=15000-" };
    EXPECT_EQ( Ranges(), expected );
}

TEST_F( WebServiceTest, ErrorAnswerRepeatsWithProgressZeroAndTargetEmpty )
{
    Start( "/size=500/status/404" );
    // While an error body arrives the progress may show just below 1.0; each
    // attempt that has ended sets it back to 0.0.
    EXPECT_TRUE( WaitUntil( [this] { return EndedAttempts() >= 2 && Progress() == 0.0f; } ) );
    EXPECT_LE( Stop( mWorker ), 3000u );
    EXPECT_EQ( mTarget.GetSize(), 0u );
    for( const LoggedRequest& request : mServer.Requests() )
        EXPECT_EQ( request.mPath, "/size=500/status/404" );
}

TEST_F( WebServiceTest, StopDuringTransferEndsSoonKeepingTheBytesReceived )
{
    Start( "/stall=20000/file/50000" );
    // Every byte before the stall has arrived.
    const float stalledAt = 20000.0f / 50000.0f;
    ASSERT_TRUE( WaitUntil( [this, stalledAt] { return Progress() >= stalledAt; } ) );
    EXPECT_LT( Progress(), 1.0f );
    const ULONGLONG elapsed = Stop( mWorker );
    // Up to a second for the transfer to notice, then the one-second pause.
    EXPECT_LE( elapsed, 4000u );
    EXPECT_EQ( mLog.Lines( L"[WS] Web download aborted at thread 0x" ).size(), 1u );
    EXPECT_EQ( Bytes( mTarget ), HttpTestServer::Pattern( 0, 20000 ) );
    EXPECT_LT( Progress(), 1.0f );

    // The target and the float are free for the next download.
    Start( "/file/1000" );
    ASSERT_TRUE( WaitForCompletion() );
    EXPECT_EQ( Bytes( mTarget ), HttpTestServer::Pattern( 0, 1000 ) );
}

TEST_F( WebServiceTest, StopDuringThePauseEndsAfterThePauseWithoutAbortLine )
{
    Start( "/status/500" );
    // The stop comes as an attempt ends, just before the pause that follows it.
    mLog.RequestStopOn( kFinishLine, mWorker.get() );
    ASSERT_TRUE( WaitUntil( [this] { return mWorker->IsStopRequested(); } ) );
    EXPECT_LE( Stop( mWorker ), 2500u );
    EXPECT_TRUE( mLog.Lines( L"[WS] Web download aborted" ).empty() );
}

TEST_F( WebServiceTest, RedirectsAreFollowedAndRememberedOnTheHandle )
{
    const int codes[] = { 301, 302, 303 };
    for( int code : codes )
    {
        SCOPED_TRACE( code );
        ASSERT_TRUE( mServer.Reset() );
        WebService::DestroySession( mSession );
        mSession = WebService::CreateSession( false );
        const std::string from = "/redirect/" + std::to_string( code ) + "/file/3000";
        Start( from, mSession );
        ASSERT_TRUE( WaitForCompletion() );
        EXPECT_EQ( Bytes( mTarget ), HttpTestServer::Pattern( 0, 3000 ) );
        Stop( mWorker );

        // The same URL on the same handle goes straight to the target.
        Start( from, mSession );
        ASSERT_TRUE( WaitForCompletion() );
        EXPECT_EQ( Bytes( mTarget ), HttpTestServer::Pattern( 0, 3000 ) );
        Stop( mWorker );

        std::vector<std::string> paths;
        for( const LoggedRequest& request : mServer.Requests() )
            paths.push_back( request.mPath );
        const std::vector<std::string> expected = { from, "/file/3000", "/file/3000" };
        EXPECT_EQ( paths, expected );
    }
}

TEST_F( WebServiceTest, RedirectChainsAndLoopsEndAfterEightHops )
{
    struct Case
    {
        const char* mPath;
        size_t mRequests;
        std::vector<unsigned char> mBody;
    };
    const Case cases[] = {
        // Eight redirects, then the file.
        { "/chain/7/302/file/900", 9, HttpTestServer::Pattern( 0, 900 ) },
        // The ninth redirect is not followed: its body is the download.
        { "/chain/8/301/file/900", 9, Bytes( "redirect body" ) },
        { "/loop/303", 9, Bytes( "redirect body" ) },
        // A redirect without a target.
        { "/redirect/302", 1, Bytes( "redirect body" ) },
    };
    for( const Case& c : cases )
    {
        SCOPED_TRACE( c.mPath );
        ASSERT_TRUE( mServer.Reset() );
        Start( c.mPath );
        ASSERT_TRUE( WaitForCompletion() );
        EXPECT_EQ( Bytes( mTarget ), c.mBody );
        EXPECT_EQ( mServer.Requests().size(), c.mRequests );
        Stop( mWorker );
    }
}

TEST_F( WebServiceTest, SecondDownloadOnASharedHandleAsksFromByteZero )
{
    mSession = WebService::CreateSession( false );
    Start( "/cutfirst=10000/file/30000", mSession );
    ASSERT_TRUE( WaitForCompletion() );
    Stop( mWorker );
    Start( "/cutfirst=10000/file/30000", mSession );
    ASSERT_TRUE( WaitForCompletion() );
    EXPECT_EQ( Bytes( mTarget ), HttpTestServer::Pattern( 0, 30000 ) );
    const std::vector<std::string> expected = { "", "bytes=10000-", "" };
    EXPECT_EQ( Ranges(), expected );
}

TEST_F( WebServiceTest, AnswerPastTheSizeLimitFailsKeepingWhatCameBefore )
{
    ScopedLargestTarget limit( 20000 );
    Start( "/cutfirst=15000/file/60000" );
    // The second attempt would carry the target past the limit: it fails, and
    // so does every later one, each asking from the bytes held.
    ASSERT_TRUE( WaitUntil( [this] { return EndedAttempts() >= 2; } ) );
    Stop( mWorker );
    EXPECT_LT( Progress(), 1.0f );
    ASSERT_GE( mTarget.GetSize(), 15000u );
    ASSERT_LE( mTarget.GetSize(), 20000u );
    EXPECT_EQ( Bytes( mTarget ), HttpTestServer::Pattern( 0, mTarget.GetSize() ) );
    const std::vector<std::string> ranges = Ranges();
    ASSERT_GE( ranges.size(), 2u );
    EXPECT_EQ( ranges[1], "bytes=15000-" );
}

// Each piece of an answer takes a block of 1 MiB: without one the write
// fails, and with it the attempt, which is repeated after the pause.
TEST_F( WebServiceTest, TransferThatRunsOutOfMemoryFailsItsAttemptAndIsRepeated )
{
    const u32 size = 2 * 1024 * 1024;
    {
        ScopedAllocationLimit limit( 1024 * 1024 - 1 );
        Start( "/file/" + std::to_string( size ) );
        ASSERT_TRUE( WaitUntil( [this] { return EndedAttempts() >= 1; } ) );
        EXPECT_LT( Progress(), 1.0f );
    }
    ASSERT_TRUE( WaitForCompletion() );
    EXPECT_EQ( Bytes( mTarget ), HttpTestServer::Pattern( 0, size ) );
}

// Out of memory after a transfer (the target cannot grow to take the second
// answer's 3 MiB, while each 1 MiB piece could be had) ends the download as
// failed: the worker lives on, idle, and the target keeps the bytes of the
// first answer, cut after 1000.
TEST_F( WebServiceTest, RunningOutOfMemoryAfterATransferEndsTheDownloadAndNotTheProcess )
{
    const u32 size = 3 * 1024 * 1024;
    ScopedAllocationLimit limit( 2 * 1024 * 1024 );
    Start( "/cutfirst=1000/file/" + std::to_string( size ) );
    ASSERT_TRUE( WaitForIdleWorker() );
    Stop( mWorker );
    EXPECT_LT( Progress(), 1.0f );
    EXPECT_EQ( Bytes( mTarget ), HttpTestServer::Pattern( 0, 1000 ) );
    const std::vector<std::string> ranges = Ranges();
    ASSERT_EQ( ranges.size(), 2u );
    EXPECT_EQ( ranges[1], "bytes=1000-" );
}

// A server on the path may answer without end. Header lines without end end
// the attempt at libcurl's limit for response headers; a body of 1-byte
// chunks ends it at the largest target, with memory close to what was kept.
TEST_F( WebServiceTest, EndlessAnswersFailTheAttemptWithMemoryBounded )
{
    struct Case
    {
        const char* path;
        u32 largestTarget;
        u32 kept;      // bytes in the target afterwards
        u32 timeLimit; // ends the attempt only when nothing else does
    };
    const u32 limit = 2 * 1024 * 1024;
    const Case cases[] = {
        // Without a limit of its own libcurl grows by hundreds of megabytes a
        // second here; the time limit keeps that case small.
        { "/endless/headers", WebService::kLargestTarget, 0, 4000 },
        { "/endless/chunks", limit, limit, 20000 },
    };
    for( const Case& c : cases )
    {
        ScopedLargestTarget largest( c.largestTarget );
        MemoryGrowth growth;
        WebService::Download( mServer.Url( c.path ).c_str(), &mTarget, c.timeLimit, &mProgress, 0, WebService::kOpenEnd,
                              _null, L"" );
        const SIZE_T grownMB = growth.Finish();
        EXPECT_LT( Progress(), 1.0f ) << c.path;
        EXPECT_EQ( mTarget.GetSize(), c.kept ) << c.path;
        // The target, libcurl's buffers and the pieces, with room to spare:
        // one piece per received byte would take hundreds of megabytes.
        EXPECT_LT( grownMB, 40u ) << c.path;
    }
}

// Every answer must continue the bytes held: a 206 that starts elsewhere or
// ends past the range asked for, an empty 200 or 206 to a resumed request, and
// a 206 that stops before the whole length it states each fail their attempt,
// and the download ends with exactly the resource.
TEST_F( WebServiceTest, AnswersThatDoNotContinueTheBytesHeldNeverComplete )
{
    struct Case
    {
        const char* path;
        u32 rangeEnd;
        u32 size; // bytes of the finished target
        std::vector<std::string> ranges;
    };
    const Case cases[] = {
        { "/shift=100/shifton=1/file/50000", 20000, 20000, { "bytes=0-19999", "bytes=0-19999" } },
        { "/cutfirst=6000/shift=-6000/shifton=2/file/50000",
          20000,
          20000,
          { "bytes=0-19999", "bytes=6000-19999", "bytes=6000-19999" } },
        { "/endshift=5000/shifton=1/file/50000", 20000, 20000, { "bytes=0-19999", "bytes=0-19999" } },
        { "/cutfirst=70000/emptyon=2/emptycode=200/file/200000",
          WebService::kOpenEnd,
          200000,
          { "", "bytes=70000-", "" } },
        { "/cutfirst=70000/emptyon=2/file/200000",
          WebService::kOpenEnd,
          200000,
          { "", "bytes=70000-", "bytes=70000-" } },
        { "/cutfirst=70000/endshift=-100000/shifton=2/file/200000",
          WebService::kOpenEnd,
          200000,
          { "", "bytes=70000-", "bytes=100000-" } },
    };
    for( const Case& c : cases )
    {
        ASSERT_TRUE( mServer.Reset() );
        Start( c.path, _null, 0, c.rangeEnd );
        ASSERT_TRUE( WaitForCompletion() ) << c.path;
        EXPECT_EQ( Bytes( mTarget ), HttpTestServer::Pattern( 0, c.size ) ) << c.path;
        EXPECT_EQ( Ranges(), c.ranges ) << c.path;
        mWorker.reset();
    }
}

TEST_F( WebServiceTest, ErrorAnswerAfterACutReadsZeroKeepingTheBytesHeld )
{
    // libcurl fails a resumed transfer answered by an error status; the float
    // must still leave the share of the 6,000 bytes held.
    Start( "/cutfirst=6000/failfrom=2/code=503/file/20000" );
    EXPECT_TRUE( WaitUntil( [this] { return EndedAttempts() >= 2 && Progress() == 0.0f; } ) );
    Stop( mWorker );
    EXPECT_EQ( Bytes( mTarget ), HttpTestServer::Pattern( 0, 6000 ) );
    const std::vector<std::string> ranges = Ranges();
    ASSERT_GE( ranges.size(), 2u );
    EXPECT_EQ( ranges[1], "bytes=6000-" );
}

TEST_F( WebServiceTest, RangeCookieAndSynchronousMode )
{
    EXPECT_EQ( WebService::Download( mServer.Url( "/file/5000" ).c_str(), &mTarget, kSynchronous, &mProgress, 0, 100,
                                     _null, L"name=value" ),
               _null );
    EXPECT_EQ( Progress(), 1.0f );
    EXPECT_EQ( Bytes( mTarget ), HttpTestServer::Pattern( 0, 100 ) );

    // An end of 0 asks for the whole resource; kNoTimeLimit gives no time limit.
    EXPECT_EQ( WebService::Download( mServer.Url( "/file/5000" ).c_str(), &mTarget, WebService::kNoTimeLimit,
                                     &mProgress, 0, 0, _null, L"" ),
               _null );
    EXPECT_EQ( Bytes( mTarget ), HttpTestServer::Pattern( 0, 5000 ) );

    const std::vector<LoggedRequest> requests = mServer.Requests();
    ASSERT_EQ( requests.size(), 2u );
    EXPECT_EQ( requests[0].Header( "Range" ), "bytes=0-99" );
    EXPECT_EQ( requests[0].Header( "Cookie" ), "name=value" );
    EXPECT_FALSE( requests[1].HasHeader( "Range" ) );
    EXPECT_FALSE( requests[1].HasHeader( "Cookie" ) );
}

TEST_F( WebServiceTest, SynchronousTimeoutEndsAStalledTransfer )
{
    // 1,500 ms is one second for libcurl; the call makes a single attempt.
    const ULONGLONG start = GetTickCount64();
    EXPECT_EQ( WebService::Download( mServer.Url( "/stall=3000/file/9000" ).c_str(), &mTarget, 1500, &mProgress, 0,
                                     WebService::kOpenEnd, _null, L"" ),
               _null );
    EXPECT_LE( GetTickCount64() - start, 5000u );
    EXPECT_EQ( Bytes( mTarget ), HttpTestServer::Pattern( 0, 3000 ) );
    EXPECT_LT( Progress(), 1.0f );
    EXPECT_EQ( mServer.Requests().size(), 1u );
}

TEST_F( WebServiceTest, FinishLineOnlyForHandlesMadeForOneAttempt )
{
    WebService::Download( mServer.Url( "/file/10" ).c_str(), &mTarget, kSynchronous, &mProgress, 0,
                          WebService::kOpenEnd, _null, L"" );
    const std::vector<std::wstring> lines = mLog.Lines( L"[WS] Web download finish : " );
    ASSERT_EQ( lines.size(), 1u );
    const std::wstring remote = L" <-> 127.0.0.1:" + std::to_wstring( mServer.Port() ) + L" (200)";
    EXPECT_EQ( lines[0].compare( 0, 37, L"[WS] Web download finish : 127.0.0.1:" ), 0 ) << lines[0];
    EXPECT_NE( lines[0].find( remote ), std::wstring::npos ) << lines[0];

    mSession = WebService::CreateSession( false );
    WebService::Download( mServer.Url( "/file/10" ).c_str(), &mTarget, kSynchronous, &mProgress, 0,
                          WebService::kOpenEnd, mSession, L"" );
    EXPECT_EQ( mLog.Lines( L"[WS] Web download finish : " ).size(), 1u );

    // No answer at all: port 1 of the loopback has no server.
    WebService::Download( L"http://127.0.0.1:1/", &mTarget, kSynchronous, &mProgress, 0, WebService::kOpenEnd, _null,
                          L"" );
    const std::vector<std::wstring> refused = mLog.Lines( L"[WS] Web download finish : " );
    ASSERT_EQ( refused.size(), 2u );
    EXPECT_EQ( refused[1], L"[WS] Web download finish : NA <-> NA (0)" );
}

TEST_F( WebServiceTest, DownloadsOwnLimitAndTheServicesTheLowerHolds )
{
    struct Case
    {
        u32 mServiceLimit;
        u32 mDownloadLimit;
    };
    const Case cases[] = { { WebService::kLargestTarget, 20000 }, { 20000, 50000 } };
    for( const Case& c : cases )
    {
        SCOPED_TRACE( c.mDownloadLimit );
        ASSERT_TRUE( mServer.Reset() );
        ScopedLargestTarget service( c.mServiceLimit );
        const size_t endedBefore = EndedAttempts();
        mWorker.reset( WebService::Download( mServer.Url( "/cutfirst=15000/file/60000" ).c_str(), &mTarget, 0,
                                             &mProgress, 0, WebService::kOpenEnd, _null, L"", c.mDownloadLimit ) );
        ASSERT_TRUE( WaitUntil( [this, endedBefore] { return EndedAttempts() >= endedBefore + 2; } ) );
        Stop( mWorker );
        EXPECT_LT( Progress(), 1.0f );
        ASSERT_GE( mTarget.GetSize(), 15000u );
        ASSERT_LE( mTarget.GetSize(), 20000u );
        EXPECT_EQ( Bytes( mTarget ), HttpTestServer::Pattern( 0, mTarget.GetSize() ) );
    }
    // A limit above the answer leaves it whole.
    ASSERT_TRUE( mServer.Reset() );
    mWorker.reset( WebService::Download( mServer.Url( "/file/60000" ).c_str(), &mTarget, 0, &mProgress, 0,
                                         WebService::kOpenEnd, _null, L"", 60000 ) );
    ASSERT_TRUE( WaitForCompletion() );
    EXPECT_EQ( Bytes( mTarget ), HttpTestServer::Pattern( 0, 60000 ) );
}

// The pieces of an attempt are freed as they are appended, so an endless body
// takes the limit about once, whether or not its answer states a length.
// The figures are printed for the record; the bound tells once from twice.
TEST_F( WebServiceTest, EndlessBodyTakesTheLimitOnceWithOrWithoutALength )
{
    const u32 limit = 64 * 1024 * 1024;
    const char* paths[] = { "/endless/body", "/length=4000000000/endless/body" };
    for( const char* path : paths )
    {
        mTarget.Clear();
        MemoryGrowth growth;
        WebService::Download( mServer.Url( path ).c_str(), &mTarget, 60000, &mProgress, 0, WebService::kOpenEnd, _null,
                              L"", limit );
        const SIZE_T grownMB = growth.Finish();
        std::printf( "%s: %u MiB kept, resident size grew by %u MB at most\n", path,
                     static_cast<unsigned>( mTarget.GetSize() >> 20 ), static_cast<unsigned>( grownMB ) );
        EXPECT_LT( Progress(), 1.0f ) << path;
        // Up to the write that would have passed the limit.
        EXPECT_LE( mTarget.GetSize(), limit ) << path;
        EXPECT_GT( mTarget.GetSize(), limit - 1024 * 1024 ) << path;
        EXPECT_EQ( Bytes( mTarget ), HttpTestServer::Pattern( 0, mTarget.GetSize() ) ) << path;
        // Twice the limit would be 128.
        EXPECT_LT( grownMB, 64u + 32u ) << path;
    }
}

TEST_F( WebServiceTest, ReceivedCountGrowsWithBodyBytesOnly )
{
    struct Case
    {
        const char* mPath;
        u32 mReceived; // once the download has completed
    };
    const Case cases[] = {
        { "/file/70000", 70000 },
        { "/nolength=1/file/70000", 70000 },
        { "/chunked=1/file/70000", 70000 },
        // Every attempt counts, the bodies of error answers do not.
        { "/cutfirst=30000/file/70000", 70000 },
        { "/fail=2/code=503/file/70000", 70000 },
    };
    for( const Case& c : cases )
    {
        SCOPED_TRACE( c.mPath );
        ASSERT_TRUE( mServer.Reset() );
        u32 received = 12345;
        mWorker.reset( WebService::Download( mServer.Url( c.mPath ).c_str(), &mTarget, 0, &mProgress, 0,
                                             WebService::kOpenEnd, _null, L"", WebService::kLargestTarget,
                                             &received ) );
        ASSERT_TRUE( WaitForCompletion() );
        EXPECT_EQ( WebService::ReadReceived( &received ), c.mReceived );
        EXPECT_EQ( Bytes( mTarget ), HttpTestServer::Pattern( 0, 70000 ) );
        Stop( mWorker );
    }

    // An answer without a stated length shows its bytes while the progress
    // stays at 0.0; an error answer shows none.
    ASSERT_TRUE( mServer.Reset() );
    u32 received = 1;
    mWorker.reset( WebService::Download( mServer.Url( "/nolength=1/stall=5000/file/70000" ).c_str(), &mTarget, 0,
                                         &mProgress, 0, WebService::kOpenEnd, _null, L"", WebService::kLargestTarget,
                                         &received ) );
    EXPECT_TRUE( WaitUntil( [&received] { return WebService::ReadReceived( &received ) == 5000; } ) );
    EXPECT_EQ( Progress(), 0.0f );
    Stop( mWorker );
    ASSERT_TRUE( mServer.Reset() );
    mWorker.reset( WebService::Download( mServer.Url( "/size=500/status/404" ).c_str(), &mTarget, 0, &mProgress, 0,
                                         WebService::kOpenEnd, _null, L"", WebService::kLargestTarget, &received ) );
    ASSERT_TRUE( WaitUntil( [this] { return EndedAttempts() >= 2; } ) );
    EXPECT_EQ( WebService::ReadReceived( &received ), 0u );
}

TEST( WebServiceRules, UrlsThatCouldSplitARequestAreNotRequestable )
{
    struct Case
    {
        const wchar_t* mUrl;
        bool mRequestable;
    };
    const Case cases[] = {
        { L"http://a.b:81/x?pv=10004", true }, { L"http://a.b/%0D%0A%20", true }, // escapes are the server's to read
        { L"http://a.b/\u00e9", true },        { L"http://a\r\nX-Injected: 1\r\n\r\nGET /x HTTP/1.1/f", false },
        { L"http://a.b/x y", false },          { L"http://a.b/\tx", false },
        { L"http://a.b/\x01", false },         { L"http://a.b/\x7f", false },
        { L"http://a.b/\x85", false }, // a C1 control, NEL
        { L"http://a.b/\x9f", false },
    };
    for( size_t i = 0; i < sizeof( cases ) / sizeof( cases[0] ); ++i )
        EXPECT_EQ( WebService::IsRequestableUrl( cases[i].mUrl ), cases[i].mRequestable ) << "case " << i;
    EXPECT_TRUE( WebService::HoldsLineBreak( L"a\rb" ) );
    EXPECT_TRUE( WebService::HoldsLineBreak( L"a\n" ) );
    EXPECT_FALSE( WebService::HoldsLineBreak( L"Host: a.b\t x" ) );
}

TEST_F( WebServiceTest, UrlOrCookieThatCouldSplitTheRequestIsNeverSent )
{
    const std::wstring good = mServer.Url( "/file/100" );
    struct Case
    {
        std::wstring mUrl;
        const wchar_t* mCookie;
    };
    const Case cases[] = {
        { mServer.Url( "/file/100\r\nX-Injected: 1\r\n\r\nGET /file/200 HTTP/1.1\r\nX:" ), L"" },
        { mServer.Url( "/file/100 HTTP/1.1" ), L"" },
        { mServer.Url( "/file/100\x7f" ), L"" },
        { good, L"a=1\r\nX-Injected: 1" },
    };
    for( const Case& c : cases )
    {
        ASSERT_TRUE( mServer.Reset() );
        EXPECT_EQ( WebService::Download( c.mUrl.c_str(), &mTarget, kSynchronous, &mProgress, 0, WebService::kOpenEnd,
                                         _null, c.mCookie ),
                   _null );
        EXPECT_TRUE( mServer.Requests().empty() );
        EXPECT_EQ( Progress(), 0.0f );
        EXPECT_EQ( mTarget.GetSize(), 0u );
    }
    EXPECT_EQ( mLog.Lines( L"[WS] Web download refused" ).size(), 4u );

    // On a worker every attempt fails the same way, a second apart.
    Start( "/file/100\r\nX-Injected: 1" );
    EXPECT_TRUE( WaitUntil( [this] { return mLog.Lines( L"[WS] Web download refused" ).size() >= 6; } ) );
    EXPECT_TRUE( mServer.Requests().empty() );

    // A spaceless cookie with blanks inside is fine.
    ASSERT_TRUE( mServer.Reset() );
    WebService::Download( good.c_str(), &mTarget, kSynchronous, &mProgress, 0, WebService::kOpenEnd, _null,
                          L"a=1; b=2" );
    const std::vector<LoggedRequest> requests = mServer.Requests();
    ASSERT_EQ( requests.size(), 1u );
    EXPECT_EQ( requests[0].Header( "Cookie" ), "a=1; b=2" );
}

TEST_F( WebServiceTest, HeaderLineHoldingALineBreakIsNotAdded )
{
    mSession = WebService::CreateSession( false );
    WebService::AddHeader( L"X-First: 1\r\nX-Injected: 1", mSession );
    WebService::AddHeader( L"X-Second: 2\n", mSession );
    WebService::AddHeader( L"X-Third: 3\r", mSession );
    WebService::AddHeader( L"X-Good: 4", mSession );
    WebService::Download( mServer.Url( "/file/10" ).c_str(), &mTarget, kSynchronous, &mProgress, 0,
                          WebService::kOpenEnd, mSession, L"" );
    const std::vector<LoggedRequest> requests = mServer.Requests();
    ASSERT_EQ( requests.size(), 1u );
    EXPECT_EQ( requests[0].Header( "X-Good" ), "4" );
    for( const char* name : { "X-First", "X-Injected", "X-Second", "X-Third" } )
        EXPECT_FALSE( requests[0].HasHeader( name ) ) << name;
}

// A worker held in a name lookup that never answers cannot see its stop: it
// is let go within the bound, and from then on the caller's target, progress
// and count are the caller's alone, and its session the worker's.
TEST_F( WebServiceTest, DismissDuringALookupThatNeverAnswersLetsTheWorkerGo )
{
    const u32 liveBefore = Thread::CountLiveWorkers();
    ScopedSilentLookup lookup;
    CURL* session = WebService::CreateSession( false );
    u32 received = 0;
    Thread* worker = WebService::Download( mServer.Url( "/file/100000" ).c_str(), &mTarget, 0, &mProgress, 0,
                                           WebService::kOpenEnd, session, L"", WebService::kLargestTarget, &received );
    ASSERT_NE( worker, _null );
    ASSERT_TRUE( WaitUntil( [] { return ScopedSilentLookup::Held() == 1; } ) );

    const ULONGLONG start = GetTickCount64();
    EXPECT_FALSE( Thread::Dismiss( &worker ) ) << "the session went with the worker";
    const ULONGLONG took = GetTickCount64() - start;
    std::printf( "dismissed during a silent lookup in %llu ms\n", took );
    // Far below the lookup's last resort: the call did not wait for it.
    EXPECT_LT( took, ScopedSilentLookup::kLastResortMs / 2 );
    EXPECT_EQ( ScopedSilentLookup::Held(), 1u );

    // What the caller does with its memory now is its own affair.
    const float mark = 0.25f;
    mProgress = mark;
    received = 777;
    const unsigned char owners[] = "the caller's";
    mTarget.Assign( owners, sizeof( owners ), true );

    // The lookup answers: the worker transfers, or gives up at the stop, and
    // ends, destroying the session it kept.
    lookup.Release();
    ASSERT_TRUE( WaitUntil( [liveBefore] { return Thread::CountLiveWorkers() == liveBefore; } ) );
    EXPECT_EQ( mProgress, mark );
    EXPECT_EQ( received, 777u );
    EXPECT_EQ( Bytes( mTarget ), std::vector<unsigned char>( owners, owners + sizeof( owners ) ) );
}

// Writes of any size land in order; small ones share pieces, and the pieces
// never take more than the largest target, even when the last write fills it
// to the byte.
TEST( WebRequestTest, WritesShareLargePiecesWithinTheLimit )
{
    struct Case
    {
        const char* name;
        std::vector<u32> writes; // sizes, in order
        u32 largestTarget;
        size_t mostPieces;
    };
    const Case cases[] = {
        { "10,000 writes of 1 byte", std::vector<u32>( 10000, 1 ), WebService::kLargestTarget, 1 },
        { "mixed sizes", { 3, 1048576, 7, 300000, 1, 65536 }, WebService::kLargestTarget, 4 },
        { "1-byte writes up to a small limit", std::vector<u32>( 5000, 1 ), 5000, 1 },
        { "large writes up to the limit", { 200000, 200000, 100000 }, 500000, 2 },
    };
    for( const Case& c : cases )
    {
        ScopedLargestTarget largest( c.largestTarget );
        MemoryBuffer target;
        std::unique_ptr<WebRequest> request(
            new WebRequest( L"http://127.0.0.1/", &target, 0, _null, 0, WebService::kOpenEnd, _null, L"" ) );
        u32 offered = 0;
        for( u32 size : c.writes )
        {
            std::vector<unsigned char> bytes = HttpTestServer::Pattern( offered, offered + size );
            ASSERT_EQ( WebRequest::OnWrite( reinterpret_cast<char*>( bytes.data() ), 1, size, request.get() ), size )
                << c.name;
            offered += size;
        }
        EXPECT_LE( request->mChunks.size(), c.mostPieces ) << c.name;
        u64 taken = 0;
        for( const std::unique_ptr<MemoryBuffer>& piece : request->mChunks )
            taken += piece->GetSize();
        // Only the last piece may have room left, less than the smallest piece.
        EXPECT_LE( taken, static_cast<u64>( offered ) + 1024 * 1024 ) << c.name;
        EXPECT_LE( taken, c.largestTarget ) << c.name;

        // One byte more than the limit leaves is refused.
        char more = 0;
        if( offered == c.largestTarget )
            EXPECT_EQ( WebRequest::OnWrite( &more, 1, 1, request.get() ), 0u ) << c.name;

        request->FlushChunks();
        EXPECT_EQ( request->mSize, offered ) << c.name;
        EXPECT_EQ( Bytes( target ), HttpTestServer::Pattern( 0, offered ) ) << c.name;
    }
}

TEST( WebRequestTest, ProgressStaysBelowOneUntilTheEnd )
{
    struct Case
    {
        u32 mHeld;
        double mTotal;
        double mNow;
        float mExpected;
    };
    // The float nearest to 0.9999.
    const u32 ceilingBits = 0x3F7FF972;
    float ceiling;
    std::memcpy( &ceiling, &ceilingBits, sizeof( ceiling ) );
    const Case cases[] = {
        { 0, 200.0, 50.0, 0.25f },
        { 100, 100.0, 0.0, 0.5f },    // bytes from earlier attempts count
        { 0, 100.0, 100.0, ceiling }, // everything received, not yet appended
        { 0, 0.0, 0.0, 0.75f },       // unknown total: unchanged
    };
    for( const Case& c : cases )
    {
        MemoryBuffer target;
        float progress = 0.75f;
        std::unique_ptr<WebRequest> request(
            new WebRequest( L"http://127.0.0.1/", &target, 0, &progress, 0, WebService::kOpenEnd, _null, L"" ) );
        request->mSize = c.mHeld;
        EXPECT_EQ( WebRequest::OnProgress( request.get(), c.mTotal, c.mNow, 0.0, 0.0 ), 0 );
        EXPECT_EQ( progress, c.mExpected ) << c.mHeld << " " << c.mTotal << " " << c.mNow;
    }
}

} // namespace

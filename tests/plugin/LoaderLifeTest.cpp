// The host's life from attach to shutdown with a real sample loader fetched
// from the loopback server, driven as the control's timer drives it.
#include "../Common/WaitUntil.h"
#include "../fixtures/HttpTestServer.h"
#include "BlockRecord.h"
#include "Common/MD5.h"
#include "FixtureFiles.h"
#include "HostWindowFixture.h"
#include "LoaderHost.h"
#include "LoaderHostSeam.h"
#include "Platform/FileSystem.h"
#include "Platform/System.h"
#include "Platform/Thread.h"
#include "Platform/UniqueHandle.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace
{

using plugintest::CountThreads;
using plugintest::HostWindowFixture;
using plugintest::TakeTickTimer;

class LoaderLifeTest : public HostWindowFixture
{
protected:
    void SetUp() override
    {
        HostWindowFixture::SetUp();
        ASSERT_TRUE( mServer.IsRunning() ) << "the loopback test server did not start";
        ASSERT_TRUE( mServer.Reset() );
        mBlockListUrl = mServer.Url( "/status/404" );
        mBlockList.emplace( mBlockListUrl.c_str() );
        SetEnvironmentVariableW( L"ZENTU_SAMPLE_LOADER_LOG", ( mRoot + L"\\calls.log" ).c_str() );
    }

    void TearDown() override
    {
        HostWindowFixture::TearDown();
        SetEnvironmentVariableW( L"ZENTU_SAMPLE_LOADER_LOG", _null );
    }

    // Serves the named sample loader and prepares the host to fetch it into
    // the test's folder under the given name.
    MD5Digest ServeLoader( const std::string& fixture, const std::wstring& name = L"zentuvia-64.lod" )
    {
        const std::vector<unsigned char> bytes = filetest::ReadBytes( fixtures::BuildPath( fixture ) );
        EXPECT_FALSE( bytes.empty() ) << fixture;
        EXPECT_TRUE( mServer.Put( "loader", bytes ) );
        const MD5Digest digest = MD5::Compute( bytes.data(), static_cast<u32>( bytes.size() ) );
        UseLoaderPath( name );
        mHost.SetLoader( mServer.Url( "/blob/loader" ).c_str(), MD5::ToString( digest ).Str(), 0 );
        return digest;
    }

    // One timer tick as the control's window procedure runs it.
    void TimerTick()
    {
        if( mHost.mLoaderModule == _null && mHost.CheckDownload() )
            mHost.StartLoader( 1 );
        mHost.Tick();
    }

    bool TickUntil( const std::function<bool()>& state )
    {
        return WaitUntil(
            [&]
            {
                TimerTick();
                return state();
            } );
    }

    HttpTestServer& mServer = HttpTestServer::Get();
    std::wstring mBlockListUrl;
    std::optional<ScopedBlockListUrl> mBlockList;
    ScopedSupportAddress mSupport{ L"help@test.example" };
};

// Plain or packed in the compressed-file container by either method, the
// loader is unpacked and hashed off the window thread, saved and started.
TEST_F( LoaderLifeTest, DownloadedLoaderStartsRunsAndShutsDownLeavingNothing )
{
    for( const char* options : { "", "pack=zlib", "pack=lzma" } )
    {
        SCOPED_TRACE( options );
        mHost.Shutdown();
        mHost.mInstance = GetModuleHandleW( _null );
        ASSERT_TRUE( mServer.Reset() );
        ASSERT_TRUE( mServer.SetAddressOptions( "127.0.0.1", options ) );
        const int threadsBefore = CountThreads();
        const u32 liveBefore = Thread::CountLiveWorkers();
        const MD5Digest digest = ServeLoader( "sample_loader.dll" );
        ScopedAcceptedDigests accepted( { digest } );
        DeleteFileW( mLoaderPath.c_str() );
        ASSERT_EQ( mHost.AttachWindow( mWindow ), 0 );
        ASSERT_TRUE( TickUntil( [this] { return mHost.mGameRunning == 1; } ) );
        EXPECT_NE( mHost.mLoaderModule, _null );
        EXPECT_EQ( mHost.mUnpackThread, _null );
        EXPECT_FALSE( TakeTickTimer( mWindow ) );
        EXPECT_NE( GetModuleHandleW( mLoaderPath.c_str() ), _null );
        EXPECT_EQ( filetest::ReadBytes( mLoaderPath ),
                   filetest::ReadBytes( fixtures::BuildPath( "sample_loader.dll" ) ) );

        mHost.Shutdown();
        EXPECT_EQ( GetModuleHandleW( mLoaderPath.c_str() ), _null );
        EXPECT_EQ( mHost.mLoaderModule, _null );
        EXPECT_TRUE( WaitUntil( [liveBefore] { return Thread::CountLiveWorkers() == liveBefore; } ) );
        EXPECT_TRUE( WaitUntil( [threadsBefore] { return CountThreads() <= threadsBefore; } ) )
            << CountThreads() << " threads, " << threadsBefore << " before";
    }
}

TEST_F( LoaderLifeTest, RefusedCreateKeepsTheLibraryUntilShutdown )
{
    const MD5Digest digest = ServeLoader( "sample_loader_refuse.dll" );
    ScopedAcceptedDigests accepted( { digest } );
    ASSERT_EQ( mHost.AttachWindow( mWindow ), 0 );
    ASSERT_TRUE( TickUntil( [this] { return mHost.mLoaderModule != _null; } ) );
    EXPECT_EQ( mHost.mGameRunning, 0 );
    mHost.Shutdown();
    EXPECT_EQ( GetModuleHandleW( mLoaderPath.c_str() ), _null );
}

TEST_F( LoaderLifeTest, LoaderRefusedForItsDigestIsFinalAndItsMessageShows )
{
    ServeLoader( "sample_loader.dll" );
    // Accepted is only a digest that no file has.
    ScopedAcceptedDigests accepted( { MD5Digest() } );
    ASSERT_EQ( mHost.AttachWindow( mWindow ), 0 );
    ASSERT_TRUE( TickUntil( [this] { return mHost.mLoaderProgress == 1.0f && mHost.mMessage.Length() != 0; } ) );
    EXPECT_EQ( mHost.mLoaderModule, _null );
    EXPECT_NE( std::wstring( mHost.mMessage.Str() ).find( L"help@test.example" ), std::wstring::npos );
    // The file does not stay on disk and is not offered again: no more
    // checks, no more saves.
    EXPECT_FALSE( filetest::Exists( mLoaderPath ) );
    for( int tick = 0; tick < 3; ++tick )
        EXPECT_FALSE( mHost.CheckDownload() );
    EXPECT_FALSE( filetest::Exists( mLoaderPath ) );
}

// A saved loader that another program holds for a moment (as a virus scanner
// does) cannot be examined: it is not refused for good but tried again on
// the following ticks, and saved again when that program removed it.
TEST_F( LoaderLifeTest, LoaderThatCouldNotBeExaminedIsTriedAgain )
{
    struct Case
    {
        const char* mName;
        DWORD mFlags; // of the other program's handle
    };
    const Case cases[] = {
        { "held, then let go", 0 },
        { "held, then removed", FILE_FLAG_DELETE_ON_CLOSE },
    };
    for( const Case& c : cases )
    {
        SCOPED_TRACE( c.mName );
        mHost.Shutdown();
        mHost.mInstance = GetModuleHandleW( _null );
        const MD5Digest digest = ServeLoader( "sample_loader.dll" );
        ScopedAcceptedDigests accepted( { digest } );
        DeleteFileW( mLoaderPath.c_str() );
        ASSERT_EQ( mHost.AttachWindow( mWindow ), 0 );
        ASSERT_TRUE( WaitUntil( [this] { return mHost.CheckDownload(); } ) );
        UniqueFileHandle other( CreateFileW( mLoaderPath.c_str(), GENERIC_READ | DELETE, 0, _null, OPEN_EXISTING,
                                             FILE_ATTRIBUTE_NORMAL | c.mFlags, _null ) );
        ASSERT_TRUE( other.IsValid() );
        EXPECT_EQ( mHost.StartLoader( 1 ), 0 );
        EXPECT_EQ( mHost.mLoaderModule, _null );
        other.Reset();
        EXPECT_EQ( filetest::Exists( mLoaderPath ), c.mFlags == 0 );
        ASSERT_TRUE( TickUntil( [this] { return mHost.mGameRunning == 1; } ) );
        EXPECT_EQ( filetest::ReadBytes( mLoaderPath ),
                   filetest::ReadBytes( fixtures::BuildPath( "sample_loader.dll" ) ) );
    }
}

// Makes a folder the current directory, as the install-folder choice does,
// and puts the previous one back when it ends.
class ScopedCurrentDirectory
{
public:
    explicit ScopedCurrentDirectory( const std::wstring& directory )
    {
        wchar_t current[MAX_PATH] = {};
        GetCurrentDirectoryW( MAX_PATH, current );
        mSaved = current;
        SetCurrentDirectoryW( directory.c_str() );
    }
    ~ScopedCurrentDirectory() { SetCurrentDirectoryW( mSaved.c_str() ); }

private:
    std::wstring mSaved;
};

// Pages that plant a library the build does not accept as "loader.dll"
// beside an accepted "loader": only the file that was checked ever runs,
// whether the loader is downloaded or named as a local file, relative to the
// install folder or by its full path.
TEST_F( LoaderLifeTest, OnlyTheFileCheckedRuns )
{
    const ScopedCurrentDirectory installFolder( mRoot );
    const std::wstring loader = mRoot + L"\\loader";
    const std::wstring planted = mRoot + L"\\loader.dll";
    ScopedAcceptedDigests digests( { ComputeFileMD5( fixtures::BuildPath( "sample_loader.dll" ).c_str() ) } );

    // The page vouches for a library the build does not accept: refused, and
    // its download does not stay.
    ServeLoader( "sample_loader_refuse.dll", L"loader.dll" );
    ASSERT_EQ( mHost.AttachWindow( mWindow ), 0 );
    ASSERT_TRUE( TickUntil( [this] { return mHost.mLoaderProgress == 1.0f && mHost.mMessage.Length() != 0; } ) );
    EXPECT_EQ( mHost.mLoaderModule, _null );
    EXPECT_FALSE( filetest::Exists( planted ) ) << "a refused download is deleted";
    mHost.Shutdown();

    // Planted all the same, the next page downloads the accepted loader
    // under the name without extension.
    ASSERT_TRUE( CopyFileW( fixtures::BuildPath( "sample_loader_refuse.dll" ).c_str(), planted.c_str(), FALSE ) );
    mHost.mInstance = GetModuleHandleW( _null );
    mHost.mMessage = L"";
    ServeLoader( "sample_loader.dll", L"loader" );
    ASSERT_EQ( mHost.AttachWindow( mWindow ), 0 );
    ASSERT_TRUE( TickUntil( [this] { return mHost.mLoaderModule != _null; } ) );
    EXPECT_EQ( std::wstring( GetModulePath( mHost.mLoaderModule ).Str() ), loader );
    EXPECT_EQ( GetModuleHandleW( planted.c_str() ), _null );
    mHost.Shutdown();

    for( const std::wstring& url : { std::wstring( L"local://loader" ), L"local://" + loader } )
    {
        SCOPED_TRACE( std::string( url.begin(), url.end() ) );
        mHost.mInstance = GetModuleHandleW( _null );
        UseLoaderPath();
        mHost.SetLoader( url.c_str(), L"", 0 );
        ASSERT_EQ( mHost.AttachWindow( mWindow ), 1 );
        EXPECT_EQ( mHost.StartLoader( 1 ), 1 );
        EXPECT_EQ( std::wstring( GetModulePath( mHost.mLoaderModule ).Str() ), loader );
        EXPECT_EQ( GetModuleHandleW( planted.c_str() ), _null );
        mHost.Shutdown();
    }
}

TEST_F( LoaderLifeTest, BlockListStopsTheRunningGameAndTheScreenComesBack )
{
    const MD5Digest digest = ServeLoader( "sample_loader.dll" );
    ScopedAcceptedDigests accepted( { digest } );
    ASSERT_TRUE( mServer.Put( "blocklist", BlockRecord( digest, L"This build is blocked" ) ) );
    mBlockListUrl = mServer.Url( "/blob/blocklist" );
    mBlockList.emplace( mBlockListUrl.c_str() );
    ASSERT_EQ( mHost.AttachWindow( mWindow ), 0 );
    ASSERT_TRUE( TickUntil( [this] { return mHost.mBlocked == 1; } ) );
    EXPECT_EQ( mHost.mLoaderModule, _null );
    EXPECT_EQ( std::wstring( mHost.mMessage.Str() ), L"This build is blocked" );
    EXPECT_TRUE( TakeTickTimer( mWindow ) );
    // Every tick paints the loading screen again.
    const u32 frameTime = mHost.mFrameTime;
    const u32 frameIndex = mHost.mFrameIndex;
    mHost.mLastTick -= 20;
    mHost.Tick();
    // A loaded machine may let enough time pass for the next frame, which
    // starts its time afresh: either the frame or its time has moved on.
    EXPECT_TRUE( mHost.mFrameTime != frameTime || mHost.mFrameIndex != frameIndex );
}

namespace
{
std::wstring sAppData;
String AppData()
{
    return String( sAppData.c_str() );
}
} // namespace

TEST_F( LoaderLifeTest, DownloadedGameStartsTheLauncherAndTheScreenStays )
{
    sAppData = mRoot + L"\\app data";
    ASSERT_TRUE( CreateDirectoryW( sAppData.c_str(), _null ) );
    ASSERT_TRUE( CreateDirectoryW( ( sAppData + L"\\Zentu" ).c_str(), _null ) );
    ASSERT_TRUE( CopyFileW( fixtures::BuildPath( "sample_launcher.exe" ).c_str(),
                            ( sAppData + L"\\Zentu\\varidozodizuzodo.exe" ).c_str(), FALSE ) );
    const std::wstring launcherLog = mRoot + L"\\launcher.log";
    SetEnvironmentVariableW( L"ZENTU_SAMPLE_LAUNCHER_LOG", launcherLog.c_str() );
    ScopedLocalAppDataDirectory appData( &AppData );
    const MD5Digest digest = ServeLoader( "sample_loader.dll" );
    mHost.mUseLauncher = 1;
    ScopedAcceptedDigests accepted( { digest } );

    ASSERT_EQ( mHost.AttachWindow( mWindow ), 0 );
    const HMODULE launched = reinterpret_cast<HMODULE>( ~static_cast<UINT_PTR>( 0 ) );
    ASSERT_TRUE( TickUntil( [&] { return mHost.mLoaderModule == launched; } ) );
    EXPECT_TRUE( WaitUntil( [&] { return filetest::Exists( launcherLog ); } ) );
    // No game driver: the loading screen goes on under timer 1.
    const u32 frameTime = mHost.mFrameTime;
    const u32 frameIndex = mHost.mFrameIndex;
    mHost.mLastTick -= 20;
    mHost.Tick();
    // A loaded machine may let enough time pass for the next frame, which
    // starts its time afresh: either the frame or its time has moved on.
    EXPECT_TRUE( mHost.mFrameTime != frameTime || mHost.mFrameIndex != frameIndex );
    EXPECT_EQ( mHost.mGameRunning, 0 );
    EXPECT_TRUE( TakeTickTimer( mWindow ) );
    mHost.Shutdown();
    EXPECT_EQ( mHost.mLoaderModule, _null );
    SetEnvironmentVariableW( L"ZENTU_SAMPLE_LAUNCHER_LOG", _null );
}

} // namespace

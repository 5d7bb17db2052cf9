// The page closes the control from inside each call that the host or the
// game makes into it: the sample loader that calls the page from every export
// runs in a host bound to a window whose "page" shuts the host down at a
// chosen call, as a browser does when the page's script removes the control's
// element. The shutdown waits until the outermost call has returned; the
// game's code is never unloaded under it, its delete runs once, and
// everything the host made is given back.
#include "../Common/WaitUntil.h"
#include "../fixtures/HttpTestServer.h"
#include "BlockRecord.h"
#include "Common/MD5.h"
#include "FixtureFiles.h"
#include "GdiObjectCount.h"
#include "HostWindowFixture.h"
#include "LoaderHostSeam.h"
#include "LoaderMarker.h"
#include "LoaderStartFixture.h"
#include "Platform/WebService.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace
{
using plugintest::CountThreads;
using plugintest::HostWindowFixture;

constexpr const wchar_t* kBlockMessage = L"Withdrawn build.";

class LoaderReentryTest : public HostWindowFixture
{
protected:
    void SetUp() override
    {
        HostWindowFixture::SetUp();
        mLog = mRoot + L"\\calls.log";
        SetEnvironmentVariableW( L"ZENTU_SAMPLE_LOADER_LOG", mLog.c_str() );
        UseLoaderPath();
        ASSERT_TRUE(
            CopyFileW( fixtures::BuildPath( "sample_loader_pagecalls.dll" ).c_str(), mLoaderPath.c_str(), FALSE ) );
        mDigest = ComputeFileMD5( mLoaderPath.c_str() );
        mAccepted.emplace( std::vector<MD5Digest>{ mDigest } );
        ASSERT_TRUE( mServer.IsRunning() );
        ASSERT_TRUE( mServer.Reset() );
        ASSERT_TRUE( mServer.Put( "bl", {} ) );
    }

    void TearDown() override
    {
        HostWindowFixture::TearDown();
        SetEnvironmentVariableW( L"ZENTU_SAMPLE_LOADER_LOG", _null );
    }

    // The host of a page with the cached loader and one pair for its setup.
    void Prepare()
    {
        mHost.mInstance = GetModuleHandleW( _null );
        mHost.mLoaderPath = mLoaderPath.c_str();
        mHost.SetLoader( L"http://127.0.0.1:9/l.lod", MD5::ToString( mDigest ), 0 );
        mHost.AddParameter( L"param0", L"title=Paddle" );
        DeleteFileW( mLog.c_str() );
        sCalls.clear();
        mClosedIn.clear();
    }

    // The page's answer to the call named closeIn: it closes the control (a
    // shutdown of the host) and notes what it saw at that moment.
    void CloseInside( const std::wstring& closeIn )
    {
        sOnCall = [this, closeIn]
        {
            if( sCalls.back() != closeIn || !mClosedIn.empty() )
                return;
            mClosedIn = closeIn;
            mModuleAtClose = mHost.mLoaderModule;
            mHost.Shutdown();
            mWindowAfterClose = mHost.mWindow;
        };
    }

    // A life as the control's window procedure drives it: attach and start,
    // ticks until the game runs, a key, then the control's own shutdown.
    void Live()
    {
        if( mHost.AttachWindow( mWindow ) != 0 )
            mHost.StartLoader( 1 );
        for( int tick = 0; tick < 5; ++tick )
            mHost.Tick();
        const WindowMessage key = { WM_KEYDOWN, VK_SPACE, 0 };
        mHost.ForwardMessage( key );
        mHost.Shutdown();
    }

    // The recorded calls of the game by name, "back <call>" for each return
    // from the page into the game's code.
    std::vector<std::string> Calls() const
    {
        std::vector<unsigned char> bytes = filetest::ReadBytes( mLog );
        std::vector<std::string> calls;
        for( const std::string& line : plugintest::Split( std::string( bytes.begin(), bytes.end() ), '\n' ) )
        {
            const std::vector<std::string> fields = plugintest::Split( line, '\t' );
            if( !line.empty() )
                calls.push_back( fields[0] == "back" && fields.size() > 1 ? "back " + fields[1] : fields[0] );
        }
        return calls;
    }

    static size_t Count( const std::vector<std::string>& calls, const std::string& call )
    {
        size_t count = 0;
        for( const std::string& each : calls )
            count += each == call;
        return count;
    }

    // The host after the shutdown was carried out: reset, the library and
    // its marker given back.
    void ExpectShutDown( const std::string& name )
    {
        SCOPED_TRACE( name );
        EXPECT_EQ( mHost.mWindow, _null );
        EXPECT_EQ( mHost.mLoaderModule, _null );
        EXPECT_EQ( mHost.mGdiplusToken, 0u );
        EXPECT_FALSE( mHost.IsShutdownPending() );
        EXPECT_EQ( GetModuleHandleW( mLoaderPath.c_str() ), _null ) << "the library is released";
        if( mModuleAtClose != _null )
        {
            String holder;
            EXPECT_FALSE( GetEnvironment( GetLoaderMarkerName( mModuleAtClose ), holder ) ) << "its marker is empty";
        }
    }

    std::wstring mLog;
    MD5Digest mDigest;
    std::optional<ScopedAcceptedDigests> mAccepted;
    HttpTestServer& mServer = HttpTestServer::Get();
    std::wstring mBlockListUrl = mServer.Url( "/dev/bl" );
    ScopedBlockListUrl mBlockList{ mBlockListUrl.c_str() };
    std::wstring mClosedIn;
    HMODULE mModuleAtClose = _null;
    HWND mWindowAfterClose = _null;
};

TEST_F( LoaderReentryTest, APageClosingTheControlInsideAnyCallIsShutDownWhenTheCallReturns )
{
    struct Case
    {
        const wchar_t* mCloseIn;
        std::vector<std::string> mAfterClose; // the game's calls from the close on
    };
    const Case cases[] = {
        { L"pluginok", {} },
        { L"oncreate", { "back create", "delete", "back delete" } },
        { L"onsetup", { "back setup", "delete", "back delete" } },
        { L"onupdate", { "back update", "delete", "back delete" } },
        { L"onrender", { "back render", "delete", "back delete" } },
        { L"onmessage", { "back message", "delete", "back delete" } },
        // The control's own shutdown, which the page's answer to the delete
        // call asks for once more.
        { L"ondelete", { "back delete" } },
    };
    for( const Case& c : cases )
    {
        // The game's call, after the "on" of the page function it calls.
        const std::wstring closeIn = c.mCloseIn;
        const std::string name( closeIn.begin() + ( closeIn == L"pluginok" ? 0 : 2 ), closeIn.end() );
        SCOPED_TRACE( name );
        const int threadsBefore = CountThreads();
        plugintest::GdiObjectCount drawing;
        ASSERT_TRUE( drawing.IsInstalled() );
        Prepare();
        CloseInside( c.mCloseIn );
        Live();

        ASSERT_EQ( mClosedIn, c.mCloseIn ) << "the page's call came";
        EXPECT_EQ( mWindowAfterClose, mWindow ) << "inside the call, the shutdown waits";
        const std::vector<std::string> calls = Calls();
        std::vector<std::string> afterClose;
        for( size_t i = 0; i < calls.size() && afterClose.empty(); ++i )
            if( calls[i] == name )
                afterClose.assign( calls.begin() + static_cast<std::ptrdiff_t>( i ) + 1, calls.end() );
        EXPECT_EQ( afterClose, c.mAfterClose ) << "the game got no call after the close but its delete";
        EXPECT_EQ( Count( calls, "delete" ), name == "pluginok" ? 0u : 1u );
        ExpectShutDown( name );
        EXPECT_TRUE( drawing.AllGivenBack() );
        EXPECT_TRUE( WaitUntil( [threadsBefore] { return CountThreads() <= threadsBefore; } ) )
            << CountThreads() << " threads, " << threadsBefore << " before";
    }
}

// The block list stops the game, and the page closes the control from inside
// the game's delete call: the game is deleted once, its library goes when the
// tick returns, and the status text is the record's.
TEST_F( LoaderReentryTest, APageClosingTheControlInsideTheBlockListsDeleteKeepsTheRecordsMessage )
{
    ASSERT_TRUE( mServer.Put( "bl", BlockRecord( mDigest, kBlockMessage ) ) );
    Prepare();
    ASSERT_EQ( mHost.AttachWindow( mWindow ), 1 );
    ASSERT_EQ( mHost.StartLoader( 1 ), 1 );
    ASSERT_TRUE( WaitUntil( [this] { return WebService::ReadProgress( &mHost.mBlockListProgress ) == 1.0f; } ) );
    CloseInside( L"ondelete" );
    mHost.Tick();

    ASSERT_EQ( mClosedIn, L"ondelete" );
    EXPECT_EQ( Count( Calls(), "delete" ), 1u );
    EXPECT_EQ( std::wstring( mHost.mMessage.Str() ), kBlockMessage );
    ExpectShutDown( "block list" );
}

} // namespace

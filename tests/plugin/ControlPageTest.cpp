// The real control in a page of the page host, in this process: its class is
// this program's own factory, so that the build's settings can be replaced
// for a test and the host looked into. The page's script runs in the JScript
// engine; what it logs is what the tests read. The sample paddle game is the
// loader.
#include "../Common/WaitUntil.h"
#include "../fixtures/HttpTestServer.h"
#include "BlockRecord.h"
#include "Common/MemoryBuffer.h"
#include "ControlMessages.h"
#include "FixtureFiles.h"
#include "GdiObjectCount.h"
#include "HostWindowFixture.h"
#include "InstallFixture.h"
#include "LoaderHostSeam.h"
#include "LoaderStartFixture.h"
#include "PageHost.h"
#include "PageParameters.h"
#include "Platform/FileSystem.h"
#include "Platform/System.h"
#include "Platform/UniqueHandle.h"
#include "Platform/WebService.h"
#include "ZentuviaOCXCtrl.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace
{
constexpr DWORD kBoundMs = 30000;
constexpr const wchar_t* kPageURL = L"http://127.0.0.1/games/paddle.html";

// The page script every test page carries: the functions the control and the
// game call, each logging what it received.
constexpr const wchar_t* kGameScript =
    L"function pluginok() { pagehost.log( 'pluginok' ); }"
    L"function gameStarted( title, columns, rows ) {"
    L"  pagehost.log( 'game started: ' + title + ' ' + columns + ' ' + rows ); return 'hello game'; }"
    L"function gameEcho( greeting, url ) { pagehost.log( 'echo: ' + greeting + ' on ' + url ); }"
    L"function gameEvent( what, score, lives, url ) {"
    L"  pagehost.log( 'event: ' + what + ' ' + score + ' ' + lives + ' on ' + url ); }";

typedef std::vector<unsigned char> Bytes;

typedef UniqueHandle<NullInvalidTraits<HWND, &DestroyWindow>> UniqueWindow;

std::wstring GameLibrary()
{
    const std::string folder = TEST_BINARY_DIR;
    return L"Z:" + std::wstring( folder.begin(), folder.end() ) + L"/tests/fixtures/paddle_game.dll";
}

Bytes ReadGame()
{
    std::wstring path = GameLibrary();
    UniqueFileHandle file( CreateFileW( path.c_str(), GENERIC_READ, FILE_SHARE_READ, _null, OPEN_EXISTING, 0, _null ) );
    Bytes bytes;
    unsigned char buffer[65536];
    DWORD read = 0;
    while( file && ReadFile( file.Get(), buffer, sizeof buffer, &read, _null ) && read > 0 )
        bytes.insert( bytes.end(), buffer, buffer + read );
    return bytes;
}

class ControlPageTest : public plugintest::InstallFixture
{
protected:
    void SetUp() override
    {
        plugintest::InstallFixture::SetUp();
        sFreeSpace = { { L"c:", 600 * plugintest::kMB } };
        ASSERT_EQ( OleInitialize( _null ), S_OK );
        ASSERT_EQ( CoRegisterClassObject( ZentuviaOCXCtrl::factory.m_clsid,
                                          static_cast<IClassFactory*>( &ZentuviaOCXCtrl::factory ),
                                          CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &mClassRegistration ),
                   S_OK );
        MD5Digest game = ComputeFileMD5( StringPtr( GameLibrary().c_str() ) );
        ASSERT_FALSE( game == MD5Digest() ) << "the sample game is built";
        mGameDigest = game;
        mGameMD5 = MD5::ToString( game ).Str();
        ASSERT_TRUE( mServer.IsRunning() );
        ASSERT_TRUE( mServer.Reset() );
        ASSERT_TRUE( mServer.Put( "bl", {} ) );
        mDigests.emplace( std::vector<MD5Digest>{ game } );
    }

    void TearDown() override
    {
        for( auto& host : mHosts )
        {
            std::wstring report;
            EXPECT_TRUE( host->Close( report ) ) << std::string( report.begin(), report.end() );
        }
        mHosts.clear();
        mDigests.reset();
        if( mClassRegistration != 0 )
            CoRevokeClassObject( mClassRegistration );
        OleUninitialize();
        plugintest::InstallFixture::TearDown();
    }

    PageHost& Open( std::vector<std::pair<std::wstring, std::wstring>> params,
                    const std::wstring& script = kGameScript )
    {
        PageObject page;
        page.mName = L"test";
        page.mClassID = L"{5DDDD3EF-0FF2-4927-8333-3B7A664BAD74}";
        page.mWidth = 320;
        page.mHeight = 200;
        page.mParams = std::move( params );
        page.mScripts = { script };
        mHosts.emplace_back( new PageHost );
        std::wstring error;
        EXPECT_TRUE( mHosts.back()->Open( page, kPageURL, error ) ) << std::string( error.begin(), error.end() );
        return *mHosts.back();
    }

    // The game from a local file, accepted by its digest.
    std::vector<std::pair<std::wstring, std::wstring>> LocalGame()
    {
        return { { L"liburl", L"local://" + GameLibrary() },
                 { L"libmd5", mGameMD5 },
                 { L"game", L"PaddleLocal" },
                 { L"param0", L"title=Paddle" } };
    }

    static ZentuviaOCXCtrl* Control( PageHost& host )
    {
        return static_cast<ZentuviaOCXCtrl*>( static_cast<COleControl*>( host.GetControl() ) );
    }

    static bool Logged( PageHost& host, const std::wstring& text )
    {
        if( host.GetScript() == _null )
            return false;
        for( const std::wstring& line : host.GetScript()->GetLogLines() )
            if( line.find( text ) != std::wstring::npos )
                return true;
        return false;
    }

    // Runs the page's messages until the condition holds (true) or the bound
    // passes (false). A posted quit (the page closed itself) ends it too.
    bool RunUntil( const std::function<bool()>& condition )
    {
        const ULONGLONG end = GetTickCount64() + kBoundMs;
        while( !condition() )
        {
            if( GetTickCount64() > end )
                return condition();
            MSG message;
            int handled = 0;
            while( handled++ < 50 && PeekMessageW( &message, _null, 0, 0, PM_REMOVE ) )
            {
                if( message.message == WM_QUIT )
                {
                    mQuit = true;
                    continue;
                }
                bool taken = false;
                for( auto& host : mHosts )
                    taken = taken || host->PreTranslate( message );
                if( taken )
                    continue;
                TranslateMessage( &message );
                DispatchMessageW( &message );
            }
            MsgWaitForMultipleObjects( 0, _null, FALSE, 10, QS_ALLINPUT );
        }
        return true;
    }

    DWORD mClassRegistration = 0;
    HttpTestServer& mServer = HttpTestServer::Get();
    std::wstring mBlockListUrl = mServer.Url( "/dev/bl" );
    ScopedBlockListUrl mBlockList{ mBlockListUrl.c_str() };
    MD5Digest mGameDigest;
    std::wstring mGameMD5;
    std::optional<ScopedAcceptedDigests> mDigests;
    std::vector<std::unique_ptr<PageHost>> mHosts;
    bool mQuit = false;
};

std::vector<HWND> sCreatedReceivers;

LRESULT CALLBACK RecordCreated( int code, WPARAM wParam, LPARAM lParam )
{
    const CWPSTRUCT* sent = reinterpret_cast<const CWPSTRUCT*>( lParam );
    if( code == HC_ACTION && sent->message == WM_PLUGIN_CREATED )
        sCreatedReceivers.push_back( sent->hwnd );
    return CallNextHookEx( _null, code, wParam, lParam );
}

TEST_F( ControlPageTest, PluginokRunsWhenTheControlAttaches )
{
    sCreatedReceivers.clear();
    HHOOK hook = SetWindowsHookExW( WH_CALLWNDPROC, &RecordCreated, _null, GetCurrentThreadId() );
    ASSERT_NE( hook, _null );
    PageHost& host = Open( {} );
    UnhookWindowsHookEx( hook );
    EXPECT_EQ( sCreatedReceivers, std::vector<HWND>{ host.GetWindow() } ) << "sent once, to the top-level window";
    EXPECT_TRUE( Logged( host, L"pluginok" ) ) << "called from inside the control's window creation";
    ZentuviaOCXCtrl* control = Control( host );
    EXPECT_EQ( control->mSubclassedWindow, host.GetControlWindow() );
    EXPECT_EQ( GetWindowLongPtrW( host.GetControlWindow(), GWLP_USERDATA ), reinterpret_cast<LONG_PTR>( control ) );
}

// The page removes the control from inside "pluginok", which runs while the
// control's window is created; then it closes the page too (deferred).
TEST_F( ControlPageTest, PageThatClosesItselfInsidePluginokGoesCleanly )
{
    PageHost& host =
        Open( {}, L"function pluginok() { pagehost.log( 'closing' ); pagehost.close(); pagehost.close(); }" );
    EXPECT_TRUE( Logged( host, L"closing" ) );
    EXPECT_EQ( host.GetControl(), _null ) << "removed inside the call";
    EXPECT_EQ( host.GetControlWindow(), _null );
    ASSERT_TRUE( RunUntil( [&] { return mQuit; } ) ) << "the page's own close arrives from the message loop";
    // TearDown closes the page and checks that every reference came back and
    // that the control went away.
}

// The game calls the page from inside the key the control forwarded to it,
// and the page removes the control there: the game's code returns into a
// library that is still loaded, which goes once the key's message returns.
TEST_F( ControlPageTest, PageRemovingTheControlInsideAGameEventGoesCleanly )
{
    const int threadsBefore = plugintest::CountThreads();
    PageHost& host = Open( LocalGame(), std::wstring( kGameScript ) +
                                            L"function gameEvent( what ) { pagehost.log( 'removing on ' + what );"
                                            L"  pagehost.close(); pagehost.close(); }" );
    ASSERT_TRUE( RunUntil( [&] { return Logged( host, L"game started" ); } ) );
    const std::wstring game = Control( host )->mHost.mLoaderPath.Str();
    ASSERT_NE( GetModuleHandleW( game.c_str() ), _null );

    PostMessageW( host.GetControlWindow(), WM_KEYDOWN, VK_SPACE, 0 );
    ASSERT_TRUE( RunUntil( [&] { return host.GetControl() == _null; } ) );
    EXPECT_TRUE( Logged( host, L"removing on serve" ) );
    EXPECT_EQ( GetModuleHandleW( game.c_str() ), _null ) << "the game's library is released";
    EXPECT_TRUE( WaitUntil( [threadsBefore] { return plugintest::CountThreads() <= threadsBefore; } ) )
        << plugintest::CountThreads() << " threads, " << threadsBefore << " before";
}

// The sample loader that calls the page from each of its exports, and a page
// that removes the control inside the call of one of them: the game's code
// returns into its library ("back" is recorded), which goes when the
// outermost call returns, and the game is deleted once.
TEST_F( ControlPageTest, PageRemovingTheControlInsideAnyCallOfTheGameGoesCleanly )
{
    const std::wstring loader = mRoot + L"\\pagecalls.dll";
    ASSERT_TRUE( CopyFileW( fixtures::BuildPath( "sample_loader_pagecalls.dll" ).c_str(), loader.c_str(), FALSE ) );
    const MD5Digest digest = ComputeFileMD5( StringPtr( loader.c_str() ) );
    mDigests.emplace( std::vector<MD5Digest>{ digest } );
    const std::wstring log = mRoot + L"\\calls.log";
    SetEnvironmentVariableW( L"ZENTU_SAMPLE_LOADER_LOG", log.c_str() );
    const wchar_t* const calls[] = { L"create", L"setup", L"update", L"render", L"message", L"delete" };
    for( const wchar_t* call : calls )
    {
        const std::string name( call, call + wcslen( call ) );
        SCOPED_TRACE( name );
        const int threadsBefore = plugintest::CountThreads();
        plugintest::GdiObjectCount drawing;
        ASSERT_TRUE( drawing.IsInstalled() );
        DeleteFileW( log.c_str() );
        PageHost& host = Open( { { L"liburl", L"local://" + loader },
                                 { L"libmd5", MD5::ToString( digest ).Str() },
                                 { L"game", L"PageCalls" },
                                 { L"param0", L"title=Calls" } },
                               std::wstring( L"function on" ) + call +
                                   L"() { pagehost.log( 'removing' ); pagehost.close(); pagehost.close(); }" );
        if( name == "message" )
        {
            ASSERT_TRUE( RunUntil( [&] { return Control( host ) && Control( host )->mHost.mGameRunning == 1; } ) );
            PostMessageW( host.GetControlWindow(), WM_KEYDOWN, VK_SPACE, 0 );
        }
        if( name == "delete" )
        {
            ASSERT_TRUE( RunUntil( [&] { return Control( host ) && Control( host )->mHost.mGameRunning == 1; } ) );
            std::wstring report;
            EXPECT_TRUE( host.Close( report ) ) << std::string( report.begin(), report.end() );
        }
        ASSERT_TRUE( RunUntil( [&] { return host.GetControl() == _null; } ) );
        EXPECT_TRUE( Logged( host, L"removing" ) || name == "delete" );
        EXPECT_EQ( GetModuleHandleW( loader.c_str() ), _null ) << "the game's library is released";

        std::vector<std::string> names;
        std::vector<unsigned char> bytes = filetest::ReadBytes( log );
        for( const std::string& line : plugintest::Split( std::string( bytes.begin(), bytes.end() ), '\n' ) )
        {
            const std::vector<std::string> fields = plugintest::Split( line, '\t' );
            if( !line.empty() )
                names.push_back( fields[0] == "back" && fields.size() > 1 ? "back " + fields[1] : fields[0] );
        }
        std::vector<std::string> afterClose;
        for( size_t i = 0; i < names.size() && afterClose.empty(); ++i )
            if( names[i] == name )
                afterClose.assign( names.begin() + static_cast<std::ptrdiff_t>( i ) + 1, names.end() );
        const std::vector<std::string> expected =
            name == "delete" ? std::vector<std::string>{ "back delete" }
                             : std::vector<std::string>{ "back " + name, "delete", "back delete" };
        EXPECT_EQ( afterClose, expected ) << "the game got no call after the close but its delete";
        EXPECT_TRUE( drawing.AllGivenBack() );
        EXPECT_TRUE( WaitUntil( [threadsBefore] { return plugintest::CountThreads() <= threadsBefore; } ) )
            << plugintest::CountThreads() << " threads, " << threadsBefore << " before";
    }
    SetEnvironmentVariableW( L"ZENTU_SAMPLE_LOADER_LOG", _null );
}

TEST_F( ControlPageTest, GameTalksToThePageAndTakesInput )
{
    PageHost& host = Open( LocalGame() );
    ASSERT_TRUE( RunUntil( [&] { return Logged( host, L"game started: Paddle 10 5" ); } ) );
    EXPECT_TRUE( Logged( host, L"echo: hello game on http://127.0.0.1/games/paddle.html" ) )
        << "the game read the page's answer and the page URL";

    // Input reaches the game, which asks for the page URL and calls the page
    // from inside the message the control forwarded to it.
    HWND window = host.GetControlWindow();
    PostMessageW( window, WM_KEYDOWN, VK_SPACE, 0 );
    ASSERT_TRUE(
        RunUntil( [&] { return Logged( host, L"event: serve 0 3 on http://127.0.0.1/games/paddle.html" ); } ) );
}

TEST_F( ControlPageTest, BackspaceReachesTheGameThroughPreTranslationOnly )
{
    PageHost& host = Open( LocalGame() );
    ASSERT_TRUE( RunUntil( [&] { return Logged( host, L"game started" ); } ) );
    HWND window = host.GetControlWindow();
    // Straight to the window procedure, under a page window that is no
    // full-screen window: the default window procedure only.
    SendMessageW( window, WM_KEYDOWN, VK_BACK, 0 );
    EXPECT_FALSE( Logged( host, L"event: pause" ) );
    // Through the container's pre-translation, as a browser offers keys.
    MSG message = { window, WM_KEYDOWN, VK_BACK, 0, 0, { 0, 0 } };
    ASSERT_NE( host.GetFrame()->GetActiveObject(), _null ) << "the control is UI-active";
    EXPECT_TRUE( host.PreTranslate( message ) ) << "the game took it";
    EXPECT_TRUE( Logged( host, L"event: pause 0 3" ) );
    MSG other = { window, WM_KEYDOWN, 'A', 0, 0, { 0, 0 } };
    EXPECT_FALSE( host.PreTranslate( other ) ) << "other keys are the framework's";
}

TEST_F( ControlPageTest, MouseReachesTheGame )
{
    PageHost& host = Open( LocalGame() );
    ASSERT_TRUE( RunUntil( [&] { return Logged( host, L"game started" ); } ) );
    EXPECT_EQ( SendMessageW( host.GetControlWindow(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM( 10, 10 ) ), 1 )
        << "taken by the game";
    EXPECT_TRUE( Logged( host, L"event: serve 0 3" ) );
}

TEST_F( ControlPageTest, GameDownloadsThroughTheMirrorAfterAStalledAddress )
{
    ASSERT_TRUE( mServer.Put( "game", ReadGame() ) );
    // The configured host answers and then sends nothing; the mirror serves.
    ASSERT_TRUE( mServer.SetAddressOptions( "127.0.0.1", "stall=0" ) );
    PageHost& host = Open( { { L"liburl", mServer.Url( "/pack=lzma/blob/game" ) },
                             { L"libmd5", mGameMD5 },
                             { L"game", L"PaddleDownload" },
                             { L"param0", L"cdnip=127.0.0.2" },
                             { L"param1", L"title=Paddle" } } );
    ASSERT_TRUE( RunUntil( [&] { return Logged( host, L"game started: Paddle 10 5" ); } ) );

    std::vector<LoggedRequest> requests;
    for( const LoggedRequest& request : mServer.Requests() )
        if( request.mPath.find( "/blob/game" ) != std::string::npos )
            requests.push_back( request );
    ASSERT_GE( requests.size(), 2u );
    EXPECT_EQ( requests[0].mAddress, "127.0.0.1" );
    EXPECT_EQ( requests.back().mAddress, "127.0.0.2" );
    EXPECT_EQ( requests.back().Header( "Host" ), "127.0.0.1" ) << "every loader request names the configured host";
    EXPECT_NE( requests.back().mPath.find( "?pv=10004" ), std::string::npos );
}

TEST_F( ControlPageTest, BlockListNamingTheGameStopsIt )
{
    ASSERT_TRUE( mServer.Put( "bl", BlockRecord( mGameDigest, L"This build of the game is withdrawn." ) ) );
    PageHost& host = Open( LocalGame() );
    ZentuviaOCXCtrl* control = Control( host );
    ASSERT_TRUE( RunUntil( [&] { return control->mHost.mBlocked == 1; } ) );
    EXPECT_EQ( std::wstring( control->mHost.mMessage.Str() ), L"This build of the game is withdrawn." );
    EXPECT_EQ( control->mHost.mLoaderModule, _null );
    // Input no longer reaches a game.
    EXPECT_EQ( SendMessageW( host.GetControlWindow(), WM_LBUTTONDOWN, MK_LBUTTON, 0 ), 0 );
}

// Two pages of one game in one process, both downloading into the same
// install folder. The first to finish saves the file and loads it. When the
// second finishes, the file is in use and cannot be removed (on Windows the
// loaded image itself holds it; Wine lets a loaded library's file go, so the
// test holds it open as the platform would): the second download is saved as
// a copy named after the thread and loaded from there, a different module,
// and both games run. The copy is deleted when its page closes.
TEST_F( ControlPageTest, TwoPagesDownloadingAtOnceRunTwoModules )
{
    ASSERT_TRUE( mServer.Put( "game", ReadGame() ) );
    // The second page's download is sent slowly (seconds where the first
    // takes a fraction of one): it ends last.
    PageHost& first = Open( { { L"liburl", mServer.Url( "/pack=lzma/blob/game", "127.0.0.3" ) },
                              { L"libmd5", mGameMD5 },
                              { L"game", L"PaddleTwice" } } );
    PageHost& second = Open( { { L"liburl", mServer.Url( "/rate=40000/pack=lzma/blob/game" ) },
                               { L"libmd5", mGameMD5 },
                               { L"game", L"PaddleTwice" } } );
    ASSERT_TRUE( RunUntil( [&] { return Logged( first, L"game started" ); } ) );
    LoaderHost& one = Control( first )->mHost;
    LoaderHost& two = Control( second )->mHost;
    ASSERT_LT( WebService::ReadProgress( &two.mLoaderProgress ), 1.0f ) << "the second page still downloads";
    std::wstring original = one.mLoaderPath.Str();
    UniqueFileHandle inUse( CreateFileW( original.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, _null,
                                         OPEN_EXISTING, 0, _null ) );
    ASSERT_TRUE( inUse );
    ASSERT_FALSE( RemoveFile( StringPtr( original.c_str() ) ) ) << "held";

    ASSERT_TRUE( RunUntil( [&] { return Logged( second, L"game started" ); } ) ) << "the second game runs too";
    EXPECT_NE( one.mLoaderModule, two.mLoaderModule );
    EXPECT_EQ( one.mTempLoaderFile, 0 );
    EXPECT_EQ( two.mTempLoaderFile, 1 );
    std::wstring copy = two.mLoaderPath.Str();
    wchar_t suffix[32];
    swprintf( suffix, 32, L"-%.8x.lod", static_cast<unsigned>( GetCurrentThreadId() ) );
    EXPECT_EQ( copy, original.substr( 0, original.size() - 4 ) + suffix ) << "named after the thread";

    std::wstring report;
    EXPECT_TRUE( second.Close( report ) ) << std::string( report.begin(), report.end() );
    EXPECT_EQ( GetFileAttributesW( copy.c_str() ), INVALID_FILE_ATTRIBUTES ) << "the copy is deleted";
    EXPECT_NE( GetFileAttributesW( original.c_str() ), INVALID_FILE_ATTRIBUTES );
}

// A control whose downloaded loader is held by another control of the
// process (here a host of the test's own, which loads the saved file between
// the control's check and its load) is refused, and tried again on the ticks
// that follow: it starts once the other has let the library go.
TEST_F( ControlPageTest, StartRefusedWhileAnotherControlHoldsTheLibraryIsTriedAgain )
{
    const std::string folder = TEST_BINARY_DIR;
    const std::wstring sample =
        L"Z:" + std::wstring( folder.begin(), folder.end() ) + L"/tests/fixtures/sample_loader.dll";
    MemoryBuffer bytes;
    ASSERT_TRUE( LoadFile( sample.c_str(), bytes ) );
    ASSERT_TRUE( mServer.Put( "sample", Bytes( bytes.GetData(), bytes.GetData() + bytes.GetSize() ) ) );
    const MD5Digest digest = MD5::Compute( bytes.GetData(), bytes.GetSize() );
    mDigests.emplace( std::vector<MD5Digest>{ digest } );

    static LoaderHost* sOther;
    static bool sOtherStarted;
    LoaderHost other;
    UniqueWindow otherWindow( CreateWindowExW( 0, L"STATIC", L"other control", WS_POPUP, 0, 0, 64, 48, _null, _null,
                                               GetModuleHandleW( _null ), _null ) );
    other.mWindow = otherWindow.Get();
    sOther = &other;
    sOtherStarted = false;
    ScopedAfterCheck otherLoadsIt(
        []( StringPtr path )
        {
            if( sOtherStarted )
                return;
            sOtherStarted = true;
            sOther->mLoaderPath = path;
            EXPECT_EQ( sOther->StartLoader( 1 ), 1 );
        } );

    PageHost& page = Open( { { L"liburl", mServer.Url( "/blob/sample" ) },
                             { L"libmd5", std::wstring( MD5::ToString( digest ).Str() ) },
                             { L"game", L"SampleInTurn" } } );
    LoaderHost& host = Control( page )->mHost;
    ASSERT_TRUE( RunUntil( [&] { return sOtherStarted; } ) );
    EXPECT_NE( other.mLoaderModule, _null );
    EXPECT_EQ( host.mLoaderModule, _null ) << "refused while the other holds the library";

    other.Shutdown();
    ASSERT_TRUE( RunUntil( [&] { return host.mLoaderModule != _null; } ) ) << "tried again, and started";
}

// A second page of a game whose loader is cached and loaded by the first: the
// cached file is tried once, the library is the one the first control holds,
// so the second start is refused with the message that another game runs, and
// nothing is downloaded again.
TEST_F( ControlPageTest, SecondPageOfARunningCachedGameIsRefused )
{
    ASSERT_TRUE( mServer.Put( "game", ReadGame() ) );
    const std::vector<std::pair<std::wstring, std::wstring>> params = { { L"liburl", mServer.Url( "/blob/game" ) },
                                                                        { L"libmd5", mGameMD5 },
                                                                        { L"game", L"PaddleCached" } };
    PageHost& first = Open( params );
    ASSERT_TRUE( RunUntil( [&] { return Logged( first, L"game started" ); } ) );
    PageHost& second = Open( params );
    LoaderHost& two = Control( second )->mHost;
    EXPECT_EQ( two.mLoaderModule, _null );
    EXPECT_EQ( std::wstring( two.mMessage.Str() ), std::wstring( GetAlreadyRunningMessage( GetSystemLanguage() ) ) );
    size_t downloads = 0;
    for( const LoggedRequest& request : mServer.Requests() )
        downloads += request.mPath.find( "/blob/game" ) != std::string::npos;
    EXPECT_EQ( downloads, 1u );
    EXPECT_FALSE( Logged( second, L"game started" ) );
}

// A page whose game name can be no folder: its game is neither fetched nor
// saved where the browser works, and the loading screen, painted on, says why.
TEST_F( ControlPageTest, GameThatCanHaveNoFolderIsNeitherFetchedNorSaved )
{
    ASSERT_TRUE( mServer.Put( "game", ReadGame() ) );
    const std::wstring browser = mRoot + L"\\browser";
    ASSERT_TRUE( CreateDirectoryW( browser.c_str(), _null ) );
    ASSERT_TRUE( SetCurrentDirectoryW( browser.c_str() ) );
    PageHost& host =
        Open( { { L"liburl", mServer.Url( "/blob/game" ) }, { L"libmd5", mGameMD5 }, { L"game", L"a*b" } } );
    LoaderHost& loader = Control( host )->mHost;
    EXPECT_EQ( loader.mNoInstallFolder, 1 );
    EXPECT_EQ( loader.mLoaderPath.Length(), 0u );
    EXPECT_EQ( loader.mDownloadThread, _null );
    EXPECT_NE( std::wstring( loader.mMessage.Str() ).find( L"install folder" ), std::wstring::npos );

    u32 frame = loader.mFrameIndex;
    int frames = 0;
    ASSERT_TRUE( RunUntil(
        [&]
        {
            frames += loader.mFrameIndex != frame;
            frame = loader.mFrameIndex;
            return frames >= 3;
        } ) )
        << "the timer goes on painting the loading screen";
    for( const LoggedRequest& request : mServer.Requests() )
        EXPECT_EQ( request.mPath.find( "/blob/game" ), std::string::npos ) << request.mPath;
    EXPECT_EQ( CurrentDirectory(), browser );
    ASSERT_TRUE( SetCurrentDirectoryW( mRoot.c_str() ) );
    EXPECT_TRUE( RemoveDirectoryW( browser.c_str() ) ) << "only an empty folder goes: nothing was written in it";
}

TEST_F( ControlPageTest, WindowProcedureWithoutItsControlAnswersByDefault )
{
    PageHost& host = Open( {} );
    HWND window = host.GetControlWindow();
    ZentuviaOCXCtrl* control = Control( host );
    SetWindowLongPtrW( window, GWLP_USERDATA, 0 );
    // Without the control, a call-script message reaches nobody's page.
    SendMessageW( window, WM_PLUGIN_CALLSCRIPT, reinterpret_cast<WPARAM>( L"pluginok" ), 0 );
    SetWindowLongPtrW( window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>( control ) );
    size_t calls = 0;
    for( const std::wstring& line : host.GetScript()->GetLogLines() )
        calls += line == L"pluginok";
    EXPECT_EQ( calls, 1u );
    SendMessageW( window, WM_PLUGIN_CALLSCRIPT, reinterpret_cast<WPARAM>( L"pluginok" ), 0 );
    calls = 0;
    for( const std::wstring& line : host.GetScript()->GetLogLines() )
        calls += line == L"pluginok";
    EXPECT_EQ( calls, 2u );
}

// A buffer in the image that holds the plug-in's code (this test program's),
// whose address another process can learn: the plug-in's image lies at the
// same place in every process of the machine.
wchar_t sPluginImageBuffer[64] = L"pluginok";

// Any program on the desktop can send or post the control window's private
// messages, with pointers that mean nothing in this process: here another
// process names the buffer above, memory that is not there, and the buffer's
// bytes as an argument block. Nothing is written into the image, no fault
// ends a message without the control's reference given back, no call reaches
// the page, and the control goes on serving its own thread.
TEST_F( ControlPageTest, PrivateMessagesFromAnotherProcessDoNoHarm )
{
    PageHost& host = Open( {} );
    HWND window = host.GetControlWindow();
    ASSERT_NE( window, _null );
    wchar_t command[512];
    swprintf( command, 512, L"\"%ls\" %llx %llx", fixtures::BuildPath( "private_sender.exe" ).c_str(),
              static_cast<unsigned long long>( reinterpret_cast<UINT_PTR>( window ) ),
              static_cast<unsigned long long>( reinterpret_cast<UINT_PTR>( sPluginImageBuffer ) ) );
    STARTUPINFOW startup = {};
    startup.cb = sizeof( startup );
    PROCESS_INFORMATION started = {};
    ASSERT_TRUE( CreateProcessW( _null, command, _null, _null, FALSE, 0, _null, _null, &startup, &started ) );
    UniqueKernelHandle process( started.hProcess );
    UniqueKernelHandle thread( started.hThread );
    // The sender waits for each answer: the messages are handled while this
    // thread runs its messages.
    ASSERT_TRUE( RunUntil( [&] { return WaitForSingleObject( process.Get(), 0 ) == WAIT_OBJECT_0; } ) );
    MSG message;
    while( PeekMessageW( &message, _null, 0, 0, PM_REMOVE ) )
    {
        TranslateMessage( &message );
        DispatchMessageW( &message );
    }
    DWORD exitCode = 1;
    GetExitCodeProcess( process.Get(), &exitCode );
    EXPECT_EQ( exitCode, 0u ) << "every sent message was answered";

    EXPECT_STREQ( sPluginImageBuffer, L"pluginok" ) << "nothing is written into the plug-in's image";
    size_t calls = 0;
    for( const std::wstring& line : host.GetScript()->GetLogLines() )
        calls += line == L"pluginok";
    EXPECT_EQ( calls, 1u ) << "no call of another process reached the page";
    wchar_t buffer[64] = L"";
    SendMessageW( window, WM_PLUGIN_GETPAGEURL, reinterpret_cast<WPARAM>( buffer ), 64 );
    EXPECT_STREQ( buffer, kPageURL ) << "this thread's own messages are served";
    // TearDown checks that the control gave every reference back and went away.
}

// A message of this thread is the host's or the game's own, whose pointers
// are taken as they come; one that faults inside the handler ends there, the
// control keeps serving and gives every reference back in the end.
TEST_F( ControlPageTest, AFaultInsideAPrivateMessageLeavesTheControlWhole )
{
    PageHost& host = Open( {} );
    HWND window = host.GetControlWindow();
    EXPECT_EQ( SendMessageW( window, WM_PLUGIN_GETPAGEURL, 0x10, 64 ), 0 );
    wchar_t buffer[64] = L"";
    SendMessageW( window, WM_PLUGIN_GETPAGEURL, reinterpret_cast<WPARAM>( buffer ), 64 );
    EXPECT_STREQ( buffer, kPageURL );
}

TEST_F( ControlPageTest, PageURLComesFromTheSite )
{
    PageHost& host = Open( {} );
    wchar_t buffer[64];
    wmemset( buffer, L'#', 64 );
    SendMessageW( host.GetControlWindow(), WM_PLUGIN_GETPAGEURL, reinterpret_cast<WPARAM>( buffer ), 11 );
    EXPECT_STREQ( buffer, L"http://127" ) << "cut at the size less one";
    EXPECT_EQ( buffer[11], L'#' );
}
} // namespace

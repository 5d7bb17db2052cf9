#include "../Common/WaitUntil.h"
#include "../fixtures/HttpTestServer.h"
#include "BlockRecord.h"
#include "LoaderStartFixture.h"
#include "Platform/WebService.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using plugintest::Call;
using plugintest::LoaderStartFixture;
using plugintest::OtherDigest;

typedef std::vector<unsigned char> Bytes;

const wchar_t kDefaultMessage[] = L"Illegle loader, contact help@test.example";

Bytes DigestBytes( const MD5Digest& digest )
{
    const unsigned char* raw = reinterpret_cast<const unsigned char*>( &digest );
    return Bytes( raw, raw + sizeof( digest ) );
}

Bytes U32( u32 value )
{
    return { static_cast<unsigned char>( value ), static_cast<unsigned char>( value >> 8 ),
             static_cast<unsigned char>( value >> 16 ), static_cast<unsigned char>( value >> 24 ) };
}

Bytes Units( const std::wstring& text )
{
    Bytes bytes;
    for( wchar_t unit : text )
    {
        bytes.push_back( static_cast<unsigned char>( unit ) );
        bytes.push_back( static_cast<unsigned char>( unit >> 8 ) );
    }
    return bytes;
}

Bytes Join( const std::vector<Bytes>& pieces )
{
    Bytes joined;
    for( const Bytes& piece : pieces )
        joined.insert( joined.end(), piece.begin(), piece.end() );
    return joined;
}

struct BlockCase
{
    const char* mName;
    Bytes mBody;
    bool mBlocked;
    const wchar_t* mMessage; // when blocked
};

class BlockListTest : public LoaderStartFixture
{
protected:
    void SetUp() override
    {
        LoaderStartFixture::SetUp();
        ASSERT_TRUE( mServer.IsRunning() );
        ASSERT_TRUE( mServer.Reset() );
        mPath = UseLoader( "sample_loader.dll" );
        mDigest = DigestOf( mPath );
    }

    // Starts the loader with the block list body served at /dev/bl and waits
    // until its download has completed.
    void StartWithBlockList( const Bytes& body )
    {
        ASSERT_TRUE( mServer.Put( "bl", body ) );
        ASSERT_EQ( mHost.StartLoader( 1 ), 1 );
        ASSERT_TRUE( WaitUntil( [this] { return WebService::ReadProgress( &mHost.mBlockListProgress ) == 1.0f; } ) );
        mHost.mGameRunning = 1;
    }

    // Each case on a freshly started loader: blocked or not, and with which
    // message.
    void Check( const std::vector<BlockCase>& cases )
    {
        for( const BlockCase& c : cases )
        {
            SCOPED_TRACE( c.mName );
            Restart();
            StartWithBlockList( c.mBody );
            ForgetCalls();
            mHost.CheckBlockList();
            EXPECT_EQ( mHost.mBlocked, c.mBlocked ? 1 : 0 );
            EXPECT_EQ( std::wstring( mHost.mMessage.Str() ), c.mBlocked ? c.mMessage : L"preset" );
            EXPECT_EQ( mHost.mLoaderModule == _null, c.mBlocked );
            EXPECT_EQ( CallNames(),
                       c.mBlocked ? std::vector<std::string>( { "delete" } ) : std::vector<std::string>() );
            EXPECT_EQ( mHost.mBlockListProgress, 0.0f ) << "each completed list is examined once";
        }
    }

    // The loader's host for one case of a table, started again from scratch.
    void Restart()
    {
        mHost.UnloadLoader();
        delete mHost.mDownloadThread;
        mHost.mDownloadThread = _null;
        mHost.mBlocked = 0;
        mHost.mGameRunning = 0;
        mHost.mMessage = L"preset";
        mHost.mLoaderPath = mPath.c_str();
        ForgetCalls();
    }

    HttpTestServer& mServer = HttpTestServer::Get();
    std::wstring mBlockListUrl = mServer.Url( "/dev/bl" );
    ScopedBlockListUrl mUrl{ mBlockListUrl.c_str() };
    ScopedAcceptedDigests mAccepted{ { DigestOf( fixtures::BuildPath( "sample_loader.dll" ) ) } };
    std::wstring mPath;
    MD5Digest mDigest;
};

TEST_F( BlockListTest, RecordsNamingTheFileBlockIt )
{
    const MD5Digest file = mDigest;
    std::vector<Bytes> many( 100000, BlockRecord( file, L"earlier" ) );
    many.push_back( BlockRecord( OtherDigest( 5 ), L"other" ) );
    many.push_back( BlockRecord( file, L"last" ) );
    many.push_back( BlockRecord( OtherDigest( 6 ), L"" ) );
    Check( {
        { "one record, default message", BlockRecord( file, L"" ), true, kDefaultMessage },
        { "one record, own message", BlockRecord( file, L"hello" ), true, L"hello" },
        { "only other digests",
          Join( { BlockRecord( OtherDigest( 1 ), L"" ), BlockRecord( OtherDigest( 2 ), L"abc" ) } ), false, _null },
        { "the later record wins",
          Join( { BlockRecord( file, L"one" ), BlockRecord( OtherDigest( 1 ), L"" ), BlockRecord( file, L"two" ) } ),
          true, L"two" },
        { "a later default wins over a text", Join( { BlockRecord( file, L"one" ), BlockRecord( file, L"" ) } ), true,
          kDefaultMessage },
        { "the last of many records naming the file", Join( many ), true, L"last" },
        { "a text is cut at a zero unit", BlockRecord( file, std::wstring( L"ab\0c", 4 ) ), true, L"ab" },
        { "an all-zero record does not name a readable file", BlockRecord( MD5Digest(), L"" ), false, _null },
    } );
}

// Any byte sequence: too short, cut off, lengths past the end, not a list.
TEST_F( BlockListTest, MalformedListsNeverReadPastTheirEnd )
{
    const MD5Digest file = mDigest;
    const Bytes digest = DigestBytes( file );
    const std::string page = "<html><head><title>404</title></head><body>Not here</body></html>\r\n";
    Check( {
        { "empty body", {}, false, _null },
        { "15 bytes", Bytes( digest.begin(), digest.begin() + 15 ), false, _null },
        { "16 bytes equal to the digest: no length counts as 0", DigestBytes( file ), true, kDefaultMessage },
        { "a length cut short counts as 0", Join( { digest, { 5, 0 } } ), true, kDefaultMessage },
        { "a text cut short is read as empty", Join( { digest, U32( 10 ), Units( L"abc" ) } ), true, L"" },
        { "after a text cut short the bytes behind the length are the next record",
          Join( { digest, U32( 100 ), BlockRecord( file, L"xyz" ) } ), true, L"xyz" },
        { "length 0xFFFFFFFF", Join( { digest, U32( 0xFFFFFFFF ), Units( L"ab" ) } ), true, L"" },
        { "length past the end for another digest",
          Join( { DigestBytes( OtherDigest( 3 ) ), U32( 0x7FFFFFFF ), Units( L"zz" ) } ), false, _null },
        { "an HTML page served with 200", Bytes( page.begin(), page.end() ), false, _null },
    } );
}

TEST_F( BlockListTest, UnreadableLoaderFileMatchesAnAllZeroRecord )
{
    StartWithBlockList( BlockRecord( MD5Digest(), L"zero" ) );
    mHost.mLoaderPath = Path( L"missing.dll" ).c_str();
    mHost.CheckBlockList();
    EXPECT_EQ( mHost.mBlocked, 1 );
    EXPECT_EQ( std::wstring( mHost.mMessage.Str() ), L"zero" );
}

TEST_F( BlockListTest, BlockedGameIsDeletedUnloadedDeafAndTheTimerRunsAgain )
{
    StartWithBlockList( BlockRecord( mDigest, L"" ) );
    const HMODULE module = mHost.mLoaderModule;
    const WindowMessage key = { WM_KEYDOWN, 0x20, 0 };
    ForgetCalls();
    ASSERT_EQ( mHost.ForwardMessage( key ), 1 ) << "input reaches the running game before the check";
    ForgetCalls();

    mHost.CheckBlockList();
    ASSERT_EQ( mHost.mBlocked, 1 );
    EXPECT_EQ( Calls(), std::vector<Call>( { { "delete", WindowText() } } ) );
    EXPECT_EQ( mHost.mLoaderModule, _null );
    EXPECT_EQ( GetModuleHandleW( mPath.c_str() ), _null );
    wchar_t marker[64];
    swprintf( marker, 64, L"[ZentuLoader-%x]", static_cast<unsigned>( reinterpret_cast<UINT_PTR>( module ) ) );
    EXPECT_EQ( GetEnvironmentVariableW( marker, _null, 0 ), 1u ) << "the marker is left empty";

    ForgetCalls();
    EXPECT_EQ( mHost.ForwardMessage( key ), 0 );
    EXPECT_TRUE( Calls().empty() );

    // Timer 1 drives the ticks (and the loading screen) again.
    EXPECT_TRUE( WaitUntil(
        [this]
        {
            MSG message;
            while( PeekMessageW( &message, mWindow, WM_TIMER, WM_TIMER, PM_REMOVE ) )
                if( message.wParam == 1 )
                    return true;
            return false;
        } ) );
    KillTimer( mWindow, 1 );

    // A blocked host checks no more lists.
    mHost.mBlockListProgress = 1.0f;
    mHost.CheckBlockList();
    EXPECT_EQ( mHost.mBlockListProgress, 1.0f );
}

// In launcher mode the started program keeps running; the host forgets it
// and shows the message.
TEST_F( BlockListTest, BlockedLauncherGameIsForgotten )
{
    // A launcher that starts (and ends at once, having no log to write).
    static std::wstring sAppData;
    sAppData = Path( L"app data" );
    ASSERT_TRUE( CreateDirectoryW( sAppData.c_str(), _null ) );
    ASSERT_TRUE( CreateDirectoryW( ( sAppData + L"\\Zentu" ).c_str(), _null ) );
    ASSERT_TRUE( CopyFileW( fixtures::BuildPath( "sample_launcher.exe" ).c_str(),
                            ( sAppData + L"\\Zentu\\varidozodizuzodo.exe" ).c_str(), FALSE ) );
    ScopedLocalAppDataDirectory appData( [] { return String( sAppData.c_str() ); } );
    mHost.mUseLauncher = 1;
    StartWithBlockList( BlockRecord( mDigest, L"stopped" ) );
    mHost.CheckBlockList();
    EXPECT_EQ( mHost.mBlocked, 1 );
    EXPECT_EQ( mHost.mLoaderModule, _null );
    EXPECT_EQ( std::wstring( mHost.mMessage.Str() ), L"stopped" );
    KillTimer( mWindow, 1 );
}

TEST_F( BlockListTest, ListIsAskedForAtItsOwnPathOnly )
{
    StartWithBlockList( BlockRecord( OtherDigest( 9 ), L"" ) );
    const std::vector<LoggedRequest> requests = mServer.Requests();
    ASSERT_FALSE( requests.empty() );
    for( const LoggedRequest& request : requests )
    {
        EXPECT_EQ( request.mMethod, "GET" );
        EXPECT_EQ( request.mPath, "/dev/bl" ) << "no query, no other path";
        EXPECT_EQ( request.Header( "Host" ), "127.0.0.1:" + std::to_string( mServer.Port() ) );
    }
}

TEST_F( BlockListTest, CheckWaitsForACompletedList )
{
    StartWithBlockList( BlockRecord( mDigest, L"" ) );
    mHost.mBlockListProgress = 0.5f;
    mHost.CheckBlockList();
    EXPECT_EQ( mHost.mBlocked, 0 );
    EXPECT_EQ( mHost.mBlockListProgress, 0.5f );
    mHost.mBlockListProgress = 1.0f;
    mHost.CheckBlockList();
    EXPECT_EQ( mHost.mBlocked, 1 );
}

// A list larger than any real one counts as a fetch that failed: it never
// completes, so nothing is checked, even when its first record names the
// file. A list of exactly the largest size is checked.
TEST_F( BlockListTest, ListLargerThanTheLargestBlockListIsNeverChecked )
{
    struct Case
    {
        u32 mSize;
        bool mBlocked;
    };
    const Case cases[] = { { LoaderHost::kLargestBlockList, true }, { LoaderHost::kLargestBlockList + 1, false } };
    for( const Case& c : cases )
    {
        SCOPED_TRACE( c.mSize );
        Restart();
        ASSERT_TRUE( mServer.Reset() );
        Bytes list = BlockRecord( mDigest, L"named" );
        list.resize( c.mSize, 0 );
        ASSERT_TRUE( mServer.Put( "bl", list ) );
        ASSERT_EQ( mHost.StartLoader( 1 ), 1 );
        mHost.mGameRunning = 1;
        if( c.mBlocked )
        {
            ASSERT_TRUE(
                WaitUntil( [this] { return WebService::ReadProgress( &mHost.mBlockListProgress ) == 1.0f; } ) );
        }
        else
        {
            // Fetched again and again, never whole.
            ASSERT_TRUE( WaitUntil( [this] { return mServer.Requests().size() >= 3; } ) );
            EXPECT_LT( WebService::ReadProgress( &mHost.mBlockListProgress ), 1.0f );
        }
        mHost.CheckBlockList();
        EXPECT_EQ( mHost.mBlocked, c.mBlocked ? 1 : 0 );
        EXPECT_EQ( std::wstring( mHost.mMessage.Str() ), c.mBlocked ? L"named" : L"preset" );
    }
}

} // namespace

#include "Platform/WebSession.h"

#include "../fixtures/HttpTestServer.h"
#include "Common/MemoryBuffer.h"
#include "Common/String.h"
#include "Platform/WebService.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

constexpr u32 kSynchronous = 10000;

std::wstring Text( const String& text )
{
    return std::wstring( text.Str() );
}

TEST( WebSessionTest, RecordsEightTargetsPerUrlAndResolvesToTheLast )
{
    WebSession session;
    const std::wstring url = L"http://127.0.0.1/a";
    for( int i = 1; i <= 8; ++i )
    {
        const std::wstring target = L"http://127.0.0.1/t" + std::to_wstring( i );
        EXPECT_TRUE( session.AddRedirect( url.c_str(), target.c_str() ) ) << i;
    }
    EXPECT_FALSE( session.AddRedirect( url.c_str(), L"http://127.0.0.1/t9" ) );
    EXPECT_EQ( std::wstring( session.ResolveUrl( url.c_str() ).Str() ), L"http://127.0.0.1/t8" );
    EXPECT_EQ( session.mRedirects.GetLength(), 1u );
}

TEST( WebSessionTest, ResolveUrlKeysExactlyOnTheUrl )
{
    struct Case
    {
        const wchar_t* mUrl;
        const wchar_t* mExpected;
    };
    WebSession session;
    ASSERT_TRUE( session.AddRedirect( L"http://127.0.0.1/Case", L"http://127.0.0.1/upper" ) );
    ASSERT_TRUE( session.AddRedirect( L"http://127.0.0.1/case", L"http://127.0.0.1/lower" ) );
    const Case cases[] = {
        { L"http://127.0.0.1/Case", L"http://127.0.0.1/upper" },
        { L"http://127.0.0.1/case", L"http://127.0.0.1/lower" },
        { L"http://127.0.0.1/CASE", L"http://127.0.0.1/CASE" },
        { L"http://127.0.0.1/none", L"http://127.0.0.1/none" },
        { L"", L"" },
    };
    for( const Case& c : cases )
        EXPECT_EQ( std::wstring( session.ResolveUrl( c.mUrl ).Str() ), c.mExpected ) << c.mUrl;
    EXPECT_EQ( session.mRedirects.GetLength(), 2u );
}

TEST( WebSessionTest, NullAndUnconnectedHandlesAreHarmless )
{
    WebService::DestroySession( _null );
    WebService::AddHeader( L"X-Test: 1", _null );
    EXPECT_EQ( Text( WebService::GetLocalAddress( _null ) ), L"NA" );
    EXPECT_EQ( Text( WebService::GetRemoteAddress( _null ) ), L"NA" );
    EXPECT_EQ( WebService::GetSession( _null ), _null );

    CURL* handle = WebService::CreateSession( false );
    ASSERT_NE( handle, _null );
    WebSession* session = WebService::GetSession( handle );
    ASSERT_NE( session, _null );
    EXPECT_EQ( session->mHeadersSet, 0 );
    EXPECT_EQ( session->mMulti, _null );
    EXPECT_EQ( Text( WebService::GetLocalAddress( handle ) ), L"NA" );
    EXPECT_EQ( Text( WebService::GetRemoteAddress( handle ) ), L"NA" );
    WebService::DestroySession( handle );
}

class WebSessionServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE( mServer.IsRunning() ) << "the loopback test server did not start";
        ASSERT_TRUE( mServer.Reset() );
    }

    HttpTestServer& mServer = HttpTestServer::Get();
    MemoryBuffer mTarget;
    float mProgress = -1.0f;
};

TEST_F( WebSessionServerTest, SendsAgentFixedLinesThenAddedLinesInOrder )
{
    CURL* handle = WebService::CreateSession( false );
    ASSERT_NE( handle, _null );
    WebService::AddHeader( L"", handle );
    WebService::AddHeader( L"X-First: one", handle );
    WebService::AddHeader( L"Host: loader.test", handle );
    WebService::AddHeader( L"X-Last: \x00e9", handle );

    EXPECT_EQ( WebService::Download( mServer.Url( "/file/10" ).c_str(), &mTarget, kSynchronous, &mProgress, 0,
                                     WebService::kOpenEnd, handle, L"" ),
               _null );
    EXPECT_EQ( mTarget.GetSize(), 10u );

    const std::vector<LoggedRequest> requests = mServer.Requests();
    ASSERT_EQ( requests.size(), 1u );
    const LoggedRequest& request = requests[0];
    EXPECT_EQ( request.mMethod, "GET" );
    EXPECT_EQ( request.mPath, "/file/10" );
    EXPECT_EQ( request.Header( "User-Agent" ), "libcurl-agent/1.0" );
    // The added Host line takes the place of the one libcurl would write.
    EXPECT_EQ( request.Header( "Host" ), "loader.test" );

    std::vector<std::string> ordered;
    for( const std::string& line : request.mHeaders )
        if( line.compare( 0, 6, "Accept" ) == 0 || line.compare( 0, 10, "Connection" ) == 0 ||
            line.compare( 0, 2, "X-" ) == 0 )
            ordered.push_back( line );
    // The server reads header values as Latin-1, so the UTF-8 form of U+00E9
    // arrives as its two bytes.
    const std::vector<std::string> expected = { "Accept: */*", "Connection: Keep-Alive", "X-First: one",
                                                "X-Last: \xc3\x83\xc2\xa9" };
    EXPECT_EQ( ordered, expected );
    EXPECT_EQ( WebService::GetSession( handle )->mHeadersSet, 1 );

    // Lines added after the first download still go out with the next one.
    WebService::AddHeader( L"X-Later: 2", handle );
    WebService::Download( mServer.Url( "/file/10" ).c_str(), &mTarget, kSynchronous, &mProgress, 0,
                          WebService::kOpenEnd, handle, L"" );
    const std::vector<LoggedRequest> again = mServer.Requests();
    ASSERT_EQ( again.size(), 2u );
    EXPECT_EQ( again[1].Header( "X-Later" ), "2" );
    WebService::DestroySession( handle );
}

TEST_F( WebSessionServerTest, AddressesAreAddressColonPortAfterATransfer )
{
    CURL* handle = WebService::CreateSession( false );
    ASSERT_NE( handle, _null );
    WebService::Download( mServer.Url( "/file/1" ).c_str(), &mTarget, kSynchronous, &mProgress, 0, WebService::kOpenEnd,
                          handle, L"" );
    EXPECT_EQ( Text( WebService::GetRemoteAddress( handle ) ), L"127.0.0.1:" + std::to_wstring( mServer.Port() ) );
    const std::wstring local = Text( WebService::GetLocalAddress( handle ) );
    ASSERT_EQ( local.compare( 0, 10, L"127.0.0.1:" ), 0 ) << local;
    EXPECT_GT( std::stoi( local.substr( 10 ) ), 0 );
    WebService::DestroySession( handle );
}

TEST_F( WebSessionServerTest, MultiModeOnlyAttachesTheTransfer )
{
    CURL* handle = WebService::CreateSession( true );
    ASSERT_NE( handle, _null );
    WebSession* session = WebService::GetSession( handle );
    ASSERT_NE( session->mMulti, _null );

    EXPECT_EQ( WebService::Download( mServer.Url( "/file/10" ).c_str(), &mTarget, 0, &mProgress, 0,
                                     WebService::kOpenEnd, handle, L"" ),
               _null );
    EXPECT_NE( session->mRequest.get(), _null );
    EXPECT_EQ( WebService::ReadProgress( &mProgress ), 0.0f );
    // A second attach replaces the first request; destroying the handle frees
    // the one still attached.
    WebService::Download( mServer.Url( "/file/20" ).c_str(), &mTarget, 0, &mProgress, 0, WebService::kOpenEnd, handle,
                          L"" );
    WebService::DestroySession( handle );
    EXPECT_TRUE( mServer.Requests().empty() );
}

} // namespace

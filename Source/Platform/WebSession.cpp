#include "Platform/WebSession.h"

#include "Platform/Windows.h"

#include <mutex>
// The progress function of the download service is libcurl's older form.
#define CURL_DISABLE_DEPRECATION
#include "Common/StringEncoding.h"
#include "Common/StringFormatter.h"
#include "Platform/WebService.h"

#include <curl/curl.h>

namespace
{
constexpr u32 kConversionUnits = 1024;
constexpr long kConnectTimeoutSeconds = 5000;

// Under Wine every socket read costs tens of microseconds, so libcurl's
// default 16 KiB receive buffer caps a loopback download far below the
// network's speed; 1 MiB reads keep that cost out of the way.
constexpr long kReceiveBufferBytes = 1024 * 1024;

// Wine answers each readiness poll by waking on the first bytes to arrive,
// so with the system's self-tuning socket buffer every read after a poll
// finds little data; a fixed receive buffer this large lets each read take
// a full receive buffer of libcurl.
constexpr int kSocketReceiveBytes = 4 * 1024 * 1024;

std::once_flag gCurlStarted;

int OnSocketOpened( void* unused, curl_socket_t socket, curlsocktype purpose )
{
    if( purpose == CURLSOCKTYPE_IPCXN )
    {
        int size = kSocketReceiveBytes;
        // A refusal only costs speed.
        setsockopt( socket, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>( &size ), sizeof( size ) );
    }
    return CURL_SOCKOPT_OK;
}

String FormatAddress( CURL* handle, CURLINFO addressItem, CURLINFO portItem )
{
    if( handle == _null )
        return String( L"NA" );

    char* address = _null;
    long port = 0;
    if( curl_easy_getinfo( handle, addressItem, &address ) != CURLE_OK || address == _null || address[0] == 0 )
        return String( L"NA" );
    curl_easy_getinfo( handle, portItem, &port );

    wchar_t text[kConversionUnits];
    StringEncoding::UTF8ToUnicode( text, kConversionUnits, address, StringEncoding::kWholeText );
    return StringFormatter::FormatString( L"%ls:%d", text, static_cast<int>( port ) );
}
} // namespace

RedirectNode::RedirectNode() : mPrev( _null ), mNext( _null ) {}

WebSession::WebSession() : mHeaders( _null ), mHeadersSet( 0 ), mMulti( _null ) {}

// Out of line: the request attached in multi mode is a complete type here.
WebSession::~WebSession() {}

bool WebSession::AddRedirect( StringPtr url, StringPtr target )
{
    for( RedirectNode* node = mRedirects.GetHead(); node != _null; node = node->mNext )
    {
        if( StringPtr( node->mUrl.Str() ) == url )
        {
            if( node->mTargets.GetLength() >= kMaxTargets )
                return false;
            node->mTargets.Add( String( target ) );
            return true;
        }
    }

    RedirectNode* node = new RedirectNode();
    node->mUrl = url;
    node->mTargets.Add( String( target ) );
    mRedirects.InsertAfter( mRedirects.GetTail(), node );
    return true;
}

StringPtr WebSession::ResolveUrl( StringPtr url ) const
{
    for( RedirectNode* node = mRedirects.GetHead(); node != _null; node = node->mNext )
    {
        if( StringPtr( node->mUrl.Str() ) == url )
        {
            if( node->mTargets.GetLength() == 0 )
                break;
            return StringPtr( node->mTargets.GetLast().Str() );
        }
    }
    return url;
}

CURL* WebService::CreateSession( bool multi )
{
    // libcurl would start itself on its first handle, but that start is not
    // safe when two workers make their first handles at the same moment.
    std::call_once( gCurlStarted, [] { curl_global_init( CURL_GLOBAL_ALL ); } );

    // Made before the handle, so that running out of memory leaves no
    // handle behind.
    std::unique_ptr<WebSession> session( new WebSession() );
    CURL* handle = curl_easy_init();
    if( handle == _null )
        return _null;

    curl_easy_setopt( handle, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutSeconds );
    curl_easy_setopt( handle, CURLOPT_USERAGENT, "libcurl-agent/1.0" );
    curl_easy_setopt( handle, CURLOPT_BUFFERSIZE, kReceiveBufferBytes );
    curl_easy_setopt( handle, CURLOPT_SOCKOPTFUNCTION, &OnSocketOpened );

    session->mHeaders = curl_slist_append( _null, "Accept: */*" );
    if( session->mHeaders != _null )
    {
        // On failure libcurl leaves the list as it was.
        curl_slist* headers = curl_slist_append( session->mHeaders, "Connection: Keep-Alive" );
        if( headers != _null )
            session->mHeaders = headers;
    }
    if( multi )
        session->mMulti = curl_multi_init();
    // The handle carries its record from now on; DestroySession frees both.
    curl_easy_setopt( handle, CURLOPT_PRIVATE, session.release() );
    return handle;
}

void WebService::DestroySession( CURL* handle )
{
    if( handle == _null )
        return;

    std::unique_ptr<WebSession> session( GetSession( handle ) );
    if( session != _null )
    {
        curl_slist_free_all( session->mHeaders );
        session->mHeaders = _null;
        if( session->mMulti != _null )
        {
            curl_multi_remove_handle( session->mMulti, handle );
            curl_multi_cleanup( session->mMulti );
        }
        // A request attached in multi mode is never driven to its end; it
        // goes with the handle it was attached to.
        session->mRequest.reset();
        session->mRedirects.Clear();
    }
    curl_easy_cleanup( handle );
}

void WebService::AddHeader( StringPtr line, CURL* handle )
{
    if( line.Length() == 0 || handle == _null || HoldsLineBreak( line ) )
        return;
    WebSession* session = GetSession( handle );
    if( session == _null )
        return;

    char text[kConversionUnits];
    StringEncoding::UnicodeToUTF8( text, kConversionUnits, line.Str(), StringEncoding::kWholeText );
    // Appending keeps the list's head, which the handle may already hold.
    curl_slist* headers = curl_slist_append( session->mHeaders, text );
    if( headers != _null )
        session->mHeaders = headers;
}

String WebService::GetLocalAddress( CURL* handle )
{
    return FormatAddress( handle, CURLINFO_LOCAL_IP, CURLINFO_LOCAL_PORT );
}

String WebService::GetRemoteAddress( CURL* handle )
{
    return FormatAddress( handle, CURLINFO_PRIMARY_IP, CURLINFO_PRIMARY_PORT );
}

WebSession* WebService::GetSession( CURL* handle )
{
    if( handle == _null )
        return _null;
    char* session = _null;
    if( curl_easy_getinfo( handle, CURLINFO_PRIVATE, &session ) != CURLE_OK )
        return _null;
    return reinterpret_cast<WebSession*>( session );
}

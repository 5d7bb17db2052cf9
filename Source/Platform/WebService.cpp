#include "Platform/WebService.h"

#include <atomic>

#include "Platform/Windows.h"
// The progress function below is libcurl's older form, which the service uses.
#define CURL_DISABLE_DEPRECATION
#include <curl/curl.h>

#include "Common/Log.h"
#include "Common/Memory.h"
#include "Common/MemoryBuffer.h"
#include "Common/StringEncoding.h"
#include "Common/StringFormatter.h"
#include "Platform/Thread.h"

namespace WebServiceSeam
{
// The most bytes a target may hold; tests lower it.
std::atomic<u32> sLargestTarget{ WebService::kLargestTarget };
} // namespace WebServiceSeam

namespace
{
constexpr u32 kConversionUnits = 1024;
constexpr u32 kRetryPauseMs = 1000;
constexpr u32 kMsPerSecond = 1000;

// A transfer slower than this many bytes per second over this many seconds
// has stalled and fails.
constexpr long kLowSpeedBytesPerSecond = 1;
constexpr long kLowSpeedSeconds = 10;

// The progress function's answer that makes libcurl abort the transfer.
constexpr int kAbortTransfer = 42;

// Response codes: none when no answer came.
constexpr long kNoAnswer = 0;
constexpr long kStatusOk = 200;
constexpr long kStatusMovedPermanently = 301;
constexpr long kStatusFound = 302;
constexpr long kStatusSeeOther = 303;
constexpr long kFirstErrorStatus = 400;
constexpr long kLastErrorStatus = 599;

// The float nearest to 0.9999: progress stays below 1.0 until the end.
constexpr u32 kProgressCeilingBits = 0x3F7FF972;

bool IsErrorStatus( long code )
{
    return code >= kFirstErrorStatus && code <= kLastErrorStatus;
}

// The answers whose target a request follows.
bool IsRedirectStatus( long code )
{
    return code == kStatusMovedPermanently || code == kStatusFound || code == kStatusSeeOther;
}

float ProgressCeiling()
{
    float ceiling;
    Memory::MemCpy( &ceiling, &kProgressCeilingBits, sizeof( ceiling ) );
    return ceiling;
}

// Sets a text option from wide text, through a fixed buffer; libcurl keeps
// its own copy.
void SetTextOption( CURL* handle, CURLoption option, StringPtr text )
{
    char utf8[kConversionUnits];
    StringEncoding::UnicodeToUTF8( utf8, kConversionUnits, text.Str(), StringEncoding::kWholeText );
    curl_easy_setopt( handle, option, utf8 );
}
} // namespace

// ---- WebService ----------------------------------------------------------------

Thread* WebService::Download( StringPtr url, MemoryBuffer* target, u32 timeout, float* progress, u32 rangeStart,
                              u32 rangeEnd, CURL* session, StringPtr cookie )
{
    if( progress != _null )
    {
        float zero = 0.0f;
        __atomic_store( progress, &zero, __ATOMIC_SEQ_CST );
    }

    WebRequest* request = new WebRequest( url, target, timeout, progress, rangeStart, rangeEnd, session, cookie );

    if( timeout != 0 )
    {
        request->Perform();
        request->Release();
        return _null;
    }

    WebSession* record = GetSession( session );
    if( record != _null && record->mMulti != _null )
    {
        request->Perform();
        return _null;
    }

    Thread* worker = Thread::RunInNewThread( &WebRequest::RunTask, request, _null );
    if( worker == _null )
        request->Release();
    return worker;
}

float WebService::ReadProgress( const float* progress )
{
    float value;
    __atomic_load( progress, &value, __ATOMIC_SEQ_CST );
    return value;
}

// ---- WebRequest ----------------------------------------------------------------

// How one transfer ended: libcurl's result and the response code.
struct WebRequest::Answer
{
    CURLcode mResult = CURLE_OK;
    long mCode = kNoAnswer;
};

WebRequest::WebRequest( StringPtr url, MemoryBuffer* target, u32 timeout, float* progress, u32 rangeStart, u32 rangeEnd,
                        CURL* session, StringPtr cookie )
    : mUrl( url ), mBuffer( target ), mCookie( cookie ), mCallback( _null ), mUser1( _null ), mUser2( _null ),
      mThread( _null ), mTimeout( timeout ), mProgress( progress ), mSize( 0 ), mWritten( 0 ),
      mRangeStart( rangeStart ), mRangeEnd( rangeEnd ), mSession( session ), mPending( 0 ), mOwnsSession( 0 )
{
    if( mBuffer != _null )
        mBuffer->Clear();
}

WebRequest::~WebRequest() {}

bool WebRequest::RunTask( Thread* thread, void* request, void* unused )
{
    WebRequest* self = static_cast<WebRequest*>( request );
    self->mThread = thread;
    while( !thread->IsStopRequested() )
    {
        if( self->Perform() )
            break;
        ::SleepEx( kRetryPauseMs, TRUE );
    }
    self->Release();
    return false;
}

bool WebRequest::Perform()
{
    // A redirect that can be followed repeats the attempt at once on the
    // handle that the request keeps from then on.
    for( ;; )
    {
        CURL* handle = mSession != _null ? mSession : WebService::CreateSession( false );
        if( handle == _null )
            return false;

        WebSession* session = WebService::GetSession( handle );
        SetRequestOptions( handle, session );
        SetRangeOptions( handle );

        if( session != _null && session->mMulti != _null )
        {
            AttachToMulti( handle, session );
            return true;
        }

        const u32 heldBefore = mSize;
        const Answer answer = Transfer( handle );
        if( IsRedirectStatus( answer.mCode ) && FollowRedirect( handle, session ) )
            continue;
        return HandleAnswer( handle, answer, heldBefore );
    }
}

void WebRequest::SetRequestOptions( CURL* handle, WebSession* session )
{
    StringPtr url = mUrl;
    if( session != _null )
    {
        if( session->mHeaders != _null && session->mHeadersSet == 0 )
        {
            curl_easy_setopt( handle, CURLOPT_HTTPHEADER, session->mHeaders );
            session->mHeadersSet = 1;
        }
        url = session->ResolveUrl( mUrl );
    }
    SetTextOption( handle, CURLOPT_URL, url );

    // Options that describe one request are set or cleared on every attempt,
    // so that nothing an earlier request set on a shared handle stays.
    if( mCookie.Length() != 0 )
        SetTextOption( handle, CURLOPT_COOKIE, mCookie );
    else
        curl_easy_setopt( handle, CURLOPT_COOKIE, static_cast<char*>( _null ) );

    curl_easy_setopt( handle, CURLOPT_WRITEDATA, this );
    curl_easy_setopt( handle, CURLOPT_WRITEFUNCTION, &WebRequest::OnWrite );
    curl_easy_setopt( handle, CURLOPT_LOW_SPEED_LIMIT, kLowSpeedBytesPerSecond );
    curl_easy_setopt( handle, CURLOPT_LOW_SPEED_TIME, kLowSpeedSeconds );
    if( mProgress != _null || mThread != _null )
    {
        curl_easy_setopt( handle, CURLOPT_NOPROGRESS, 0L );
        curl_easy_setopt( handle, CURLOPT_PROGRESSDATA, this );
        curl_easy_setopt( handle, CURLOPT_PROGRESSFUNCTION, &WebRequest::OnProgress );
    }
    else
    {
        curl_easy_setopt( handle, CURLOPT_NOPROGRESS, 1L );
        curl_easy_setopt( handle, CURLOPT_PROGRESSDATA, static_cast<void*>( _null ) );
        curl_easy_setopt( handle, CURLOPT_PROGRESSFUNCTION, static_cast<curl_progress_callback>( _null ) );
    }

    long timeoutSeconds = 0;
    if( mTimeout != 0 && mTimeout != WebService::kNoTimeLimit )
        timeoutSeconds = mTimeout / kMsPerSecond > 1 ? static_cast<long>( mTimeout / kMsPerSecond ) : 1L;
    curl_easy_setopt( handle, CURLOPT_TIMEOUT, timeoutSeconds );
}

void WebRequest::SetRangeOptions( CURL* handle )
{
    // An attempt asks only for the bytes not yet held.
    const u32 start = mRangeStart == WebService::kOpenEnd ? mRangeStart : mRangeStart + mSize;
    mWritten = 0;
    long resumeFrom = 0;
    if( start != 0 && mRangeEnd == WebService::kOpenEnd )
        resumeFrom = static_cast<long>( start );
    curl_easy_setopt( handle, CURLOPT_RESUME_FROM, resumeFrom );
    if( mRangeEnd != WebService::kOpenEnd && mRangeEnd > start )
    {
        String range = StringFormatter::FormatString( L"%d-%d", start, mRangeEnd - 1 );
        SetTextOption( handle, CURLOPT_RANGE, range );
    }
    else
    {
        curl_easy_setopt( handle, CURLOPT_RANGE, static_cast<char*>( _null ) );
    }
}

void WebRequest::AttachToMulti( CURL* handle, WebSession* session )
{
    curl_multi_remove_handle( session->mMulti, handle );
    curl_multi_add_handle( session->mMulti, handle );
    // Only one transfer can be attached to a handle: one attached before and
    // never driven is given up.
    if( session->mRequest != _null && session->mRequest != this )
        session->mRequest->Release();
    session->mRequest = this;
}

WebRequest::Answer WebRequest::Transfer( CURL* handle )
{
    Answer answer;
    answer.mResult = curl_easy_perform( handle );
    if( curl_easy_getinfo( handle, CURLINFO_RESPONSE_CODE, &answer.mCode ) != CURLE_OK )
        answer.mCode = kNoAnswer;
    return answer;
}

bool WebRequest::HandleAnswer( CURL* handle, const Answer& answer, u32 heldBefore )
{
    const CURLcode result = answer.mResult;
    const long code = answer.mCode;

    // A server that ignores the range of a resumed attempt answers 200 with
    // the whole resource again (libcurl refuses such an answer to a resume
    // without passing on its body, unless it says the resource is already
    // complete). Appending it would duplicate the bytes already held, so they
    // are dropped and the resource starts afresh: with this answer's body when
    // it came, otherwise with the next attempt.
    if( code == kStatusOk && heldBefore != 0 && mBuffer != _null && ( mPending != 0 || result == CURLE_RANGE_ERROR ) )
    {
        mBuffer->Clear();
        mSize = 0;
    }

    const bool error = IsErrorStatus( code );
    if( error )
        FreeChunks();
    else
        FlushChunks();

    if( result == CURLE_OK )
        Publish( error ? 0.0f : 1.0f );

    if( handle != mSession )
    {
        String local = WebService::GetLocalAddress( handle );
        String remote = WebService::GetRemoteAddress( handle );
        Log::OutputLog( L"[WS] Web download finish : %ls <-> %ls (%d)", local.Str(), remote.Str(),
                        static_cast<int>( code ) );
        WebService::DestroySession( handle );
    }

    return result == CURLE_OK && !error;
}

size_t WebRequest::OnWrite( char* data, size_t size, size_t count, void* userData )
{
    WebRequest* self = static_cast<WebRequest*>( userData );
    const u32 n = static_cast<u32>( size * count );

    if( self->mFile.mHandle != _null )
    {
        if( n != 0 )
            self->mFile.Write( data, n, _null );
        return n;
    }

    if( self->mBuffer != _null )
    {
        // Sizes are 32-bit: an answer that would carry the target past the
        // limit ends its attempt here (libcurl sees a short write), keeping
        // what came before instead of wrapping the sizes.
        const u64 total = static_cast<u64>( self->mBuffer->mSize ) + self->mPending + n;
        if( total > WebServiceSeam::sLargestTarget.load() )
            return 0;

        MemoryBuffer* piece = new MemoryBuffer();
        piece->Assign( data, n, true );
        self->mChunks.Add( piece );
        self->mPending += n;
        return n;
    }

    if( self->mCallback != _null )
    {
        self->mCallback( data, n, self->mWritten, self->mUser1, self->mUser2 );
        self->mWritten += n;
    }
    return n;
}

int WebRequest::OnProgress( void* userData, double downloadTotal, double downloadNow, double uploadTotal,
                            double uploadNow )
{
    WebRequest* self = static_cast<WebRequest*>( userData );

    if( downloadTotal != 0.0 )
    {
        const float received = static_cast<float>( static_cast<double>( self->mSize ) + downloadNow );
        const float total = static_cast<float>( static_cast<double>( self->mSize ) + downloadTotal );
        float ratio = received / total;
        if( ratio > ProgressCeiling() )
            ratio = ProgressCeiling();
        self->Publish( ratio );
    }

    if( self->mThread != _null && self->mThread->IsStopRequested() )
    {
        Log::OutputLog( L"[WS] Web download aborted at thread 0x%p",
                        reinterpret_cast<void*>( static_cast<uintptr_t>( self->mThread->mId ) ) );
        return kAbortTransfer;
    }
    return 0;
}

void WebRequest::FlushChunks()
{
    if( mBuffer != _null )
    {
        if( mPending != 0 )
        {
            mBuffer->Resize( mBuffer->mSize + mPending );
            for( u32 i = 0; i < mChunks.GetLength(); ++i )
            {
                MemoryBuffer* piece = mChunks[i];
                Memory::MemCpy( mBuffer->mCursor, piece->mData, piece->mSize );
                mBuffer->mCursor += piece->mSize;
            }
        }
        FreeChunks();
        mSize = mBuffer->mSize;
        return;
    }

    FreeChunks();
    if( mFile.mHandle != _null )
    {
        LARGE_INTEGER length;
        mSize = ::GetFileSizeEx( mFile.mHandle, &length ) ? static_cast<u32>( length.QuadPart ) : 0;
    }
}

bool WebRequest::FollowRedirect( CURL* handle, WebSession* session )
{
    char* target = _null;
    if( curl_easy_getinfo( handle, CURLINFO_REDIRECT_URL, &target ) != CURLE_OK || target == _null || target[0] == 0 )
        return false;

    if( session == _null )
    {
        session = new WebSession();
        curl_easy_setopt( handle, CURLOPT_PRIVATE, session );
    }

    wchar_t text[kConversionUnits];
    StringEncoding::UTF8ToUnicode( text, kConversionUnits, target, StringEncoding::kWholeText );
    if( !session->AddRedirect( mUrl, text ) )
        return false;

    FreeChunks();
    if( mSession != handle )
    {
        // A handle made for one attempt now carries the request's redirect
        // records; the request keeps it and destroys it when released.
        mSession = handle;
        mOwnsSession = 1;
    }
    return true;
}

void WebRequest::Release()
{
    FreeChunks();
    mChunks.Clear( true );
    CloseFile( mFile );
    if( mOwnsSession != 0 )
        WebService::DestroySession( mSession );
    delete this;
}

void WebRequest::Publish( float value )
{
    if( mProgress == _null )
        return;
    float previous;
    __atomic_exchange( mProgress, &value, &previous, __ATOMIC_SEQ_CST );
}

void WebRequest::FreeChunks()
{
    for( u32 i = 0; i < mChunks.GetLength(); ++i )
        delete mChunks[i];
    mChunks.Clear( false );
    mPending = 0;
}

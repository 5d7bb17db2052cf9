#include "Platform/WebService.h"

#include "Platform/Windows.h"

#include <memory>
// The progress function below is libcurl's older form, which the service uses.
#define CURL_DISABLE_DEPRECATION
#include "Common/Log.h"
#include "Common/Memory.h"
#include "Common/MemoryBuffer.h"
#include "Common/StringEncoding.h"
#include "Common/StringFormatter.h"
#include "Platform/Thread.h"
#include "Platform/WebServiceEnvironment.h"

#include <curl/curl.h>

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
constexpr long kStatusPartialContent = 206;
constexpr long kStatusMovedPermanently = 301;
constexpr long kStatusFound = 302;
constexpr long kStatusSeeOther = 303;
constexpr long kFirstErrorStatus = 400;
constexpr long kLastErrorStatus = 599;

// A new piece of a download takes at least this many bytes (never more than
// the largest target leaves), so that small writes share one allocation. A
// block this large comes straight from the system, so each piece's memory
// goes back to it the moment the piece is freed (smaller ones stay with the
// heap under Wine), which keeps a download's bytes held once while they are
// appended.
constexpr u32 kSmallestPiece = 1024 * 1024;

// A length or range bound that the answer does not state.
constexpr u64 kNotStated = ~0ull;

// The float nearest to 0.9999: progress stays below 1.0 until the end.
constexpr u32 kProgressCeilingBits = 0x3F7FF972;

// Characters that could end or split a line of the request.
bool IsControl( wchar_t c )
{
    return c < 0x20 || c == 0x7F || ( c >= 0x80 && c <= 0x9F );
}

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

// Reads the decimal number at text into value, moving text past it. False
// when there are no digits or the number passes 32 bits.
bool ReadNumber( const char*& text, u64& value )
{
    if( *text < '0' || *text > '9' )
        return false;
    value = 0;
    for( ; *text >= '0' && *text <= '9'; ++text )
    {
        value = value * 10 + static_cast<u64>( *text - '0' );
        if( value > 0xFFFFFFFFull )
            return false;
    }
    return true;
}

// "bytes FIRST-LAST/TOTAL" or "bytes FIRST-LAST/*" (total not stated).
bool ParseContentRange( const char* text, u64& first, u64& last, u64& total )
{
    static const char kUnit[] = "bytes ";
    for( const char* unit = kUnit; *unit != 0; ++unit, ++text )
        if( ( *text | 0x20 ) != *unit )
            return false;
    while( *text == ' ' )
        ++text;
    if( !ReadNumber( text, first ) || *text++ != '-' || !ReadNumber( text, last ) || *text++ != '/' )
        return false;
    if( *text == '*' )
    {
        total = kNotStated;
        ++text;
    }
    else if( !ReadNumber( text, total ) )
    {
        return false;
    }
    return *text == 0 && first <= last && ( total == kNotStated || last < total );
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
                              u32 rangeEnd, CURL* session, StringPtr cookie, u32 largestTarget, u32* received )
{
    if( progress != _null )
    {
        float zero = 0.0f;
        __atomic_store( progress, &zero, __ATOMIC_SEQ_CST );
    }
    if( received != _null )
        __atomic_store_n( received, 0u, __ATOMIC_SEQ_CST );

    std::unique_ptr<WebRequest> request( new WebRequest( url, target, timeout, progress, rangeStart, rangeEnd, session,
                                                         cookie, largestTarget, received ) );

    if( timeout != 0 )
    {
        request->Perform();
        return _null;
    }

    WebSession* record = GetSession( session );
    if( record != _null && record->mMulti != _null )
    {
        // An attached transfer belongs to the handle's record; one attached
        // before and never driven is given up.
        if( request->Perform() )
            record->mRequest = std::move( request );
        return _null;
    }

    Thread* worker = Thread::RunInNewThread( &WebRequest::RunTask, request.get(), _null );
    // Its task owns the request from now on; a worker that could not start
    // leaves it to this owner.
    if( worker != _null )
        request.release();
    return worker;
}

float WebService::ReadProgress( const float* progress )
{
    float value;
    __atomic_load( progress, &value, __ATOMIC_SEQ_CST );
    return value;
}

u32 WebService::ReadReceived( const u32* received )
{
    return __atomic_load_n( received, __ATOMIC_SEQ_CST );
}

bool WebService::IsRequestableUrl( StringPtr url )
{
    for( u32 i = 0; i < url.Length(); ++i )
        if( IsControl( url[i] ) || url[i] == L' ' )
            return false;
    return true;
}

bool WebService::HoldsLineBreak( StringPtr text )
{
    for( u32 i = 0; i < text.Length(); ++i )
        if( text[i] == L'\r' || text[i] == L'\n' )
            return true;
    return false;
}

// ---- WebRequest ----------------------------------------------------------------

class WebRequest::HeldBytes
{
public:
    explicit HeldBytes( WebRequest& request ) : mRequest( request ), mTaken( false )
    {
        Thread::OwnerAccess access( mRequest.mThread );
        if( access.IsGranted() )
        {
            mBody.Take( *mRequest.mBuffer );
            mTaken = true;
        }
    }
    ~HeldBytes()
    {
        if( !mTaken )
            return;
        Thread::OwnerAccess access( mRequest.mThread );
        if( access.IsGranted() )
            mRequest.mBuffer->Take( mBody );
    }
    HeldBytes( const HeldBytes& ) = delete;
    HeldBytes& operator=( const HeldBytes& ) = delete;

    // False when the worker had been let go: nothing was taken.
    bool IsTaken() const { return mTaken; }
    MemoryBuffer& Body() { return mBody; }

private:
    WebRequest& mRequest;
    MemoryBuffer mBody;
    bool mTaken;
};

// How one transfer ended: libcurl's result, the response code and the sizes
// the answer stated.
struct WebRequest::Answer
{
    CURLcode mResult = CURLE_OK;
    long mCode = kNoAnswer;
    u64 mLength = kNotStated; // Content-Length
    bool mHasRange = false;   // a Content-Range that could be read
    u64 mRangeFirst = 0;
    u64 mRangeLast = 0;
    u64 mRangeTotal = kNotStated;
};

WebRequest::WebRequest( StringPtr url, MemoryBuffer* target, u32 timeout, float* progress, u32 rangeStart, u32 rangeEnd,
                        CURL* session, StringPtr cookie, u32 largestTarget, u32* received )
    : mUrl( url ), mBuffer( target ), mCookie( cookie ), mCallback( _null ), mUser1( _null ), mUser2( _null ),
      mThread( _null ), mTimeout( timeout ), mProgress( progress ), mSize( 0 ), mWritten( 0 ),
      mRangeStart( rangeStart ), mRangeEnd( rangeEnd ), mSession( session ), mPending( 0 ),
      mLargestTarget( largestTarget ), mReceived( received ), mReceivedCount( 0 ), mTransferHandle( _null )
{
    if( mBuffer != _null )
        mBuffer->Clear();
}

WebRequest::~WebRequest()
{
    // An owner that let the worker go has forgotten the handle lent to it.
    const bool ownerHolds = mThread == _null || mThread->HandBack();
    if( !ownerHolds && !mOwnedSession )
        WebService::DestroySession( mSession );
}

bool WebRequest::RunTask( Thread* thread, void* request, void* unused )
{
    // Freed however the task ends, an exception included.
    std::unique_ptr<WebRequest> self( static_cast<WebRequest*>( request ) );
    self->mThread = thread;
    while( !thread->IsStopRequested() )
    {
        if( self->Perform() )
            break;
        ::SleepEx( kRetryPauseMs, TRUE );
    }
    return false;
}

bool WebRequest::Perform()
{
    // A redirect that can be followed repeats the attempt at once on the
    // handle that the request keeps from then on.
    for( ;; )
    {
        // Without a handle of the request's, the attempt makes one for itself.
        UniqueSession attemptHandle;
        if( mSession == _null )
            attemptHandle.Reset( WebService::CreateSession( false ) );
        CURL* handle = mSession != _null ? mSession : attemptHandle.Get();
        if( handle == _null )
            return false;

        WebSession* session = WebService::GetSession( handle );
        if( !SetRequestOptions( handle, session ) )
            return false;
        SetRangeOptions( handle );

        if( session != _null && session->mMulti != _null )
        {
            AttachToMulti( handle, session );
            return true;
        }

        const u32 heldBefore = mSize;
        const Answer answer = Transfer( handle );
        if( IsRedirectStatus( answer.mCode ) && FollowRedirect( handle, session ) )
        {
            // The attempt's handle now carries the request's redirect
            // records: the request keeps it.
            if( attemptHandle )
                mOwnedSession = std::move( attemptHandle );
            continue;
        }
        const bool complete = HandleAnswer( answer, heldBefore );
        if( attemptHandle )
        {
            String local = WebService::GetLocalAddress( handle );
            String remote = WebService::GetRemoteAddress( handle );
            Log::OutputLog( L"[WS] Web download finish : %ls <-> %ls (%d)", local.Str(), remote.Str(),
                            static_cast<int>( answer.mCode ) );
        }
        return complete;
    }
}

bool WebRequest::SetRequestOptions( CURL* handle, WebSession* session )
{
    StringPtr url = session != _null ? session->ResolveUrl( mUrl ) : StringPtr( mUrl );
    // Such a character would end the request line or a header early and let
    // whoever chose the text add lines, or whole requests, of its own.
    if( !WebService::IsRequestableUrl( url ) || WebService::HoldsLineBreak( mCookie ) )
    {
        Log::OutputLog( L"[WS] Web download refused: its URL or cookie could split the request" );
        return false;
    }
    if( session != _null && session->mHeaders != _null && session->mHeadersSet == 0 )
    {
        curl_easy_setopt( handle, CURLOPT_HTTPHEADER, session->mHeaders );
        session->mHeadersSet = 1;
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
    return true;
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
}

WebRequest::Answer WebRequest::Transfer( CURL* handle )
{
    Answer answer;
    WebServiceEnvironment::BeforeTransfer();
    mTransferHandle = handle;
    answer.mResult = curl_easy_perform( handle );
    mTransferHandle = _null;
    if( curl_easy_getinfo( handle, CURLINFO_RESPONSE_CODE, &answer.mCode ) != CURLE_OK )
        answer.mCode = kNoAnswer;
    curl_off_t length = -1;
    if( curl_easy_getinfo( handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length ) == CURLE_OK && length >= 0 )
        answer.mLength = static_cast<u64>( length );
    curl_header* range = _null;
    if( curl_easy_header( handle, "Content-Range", 0, CURLH_HEADER, -1, &range ) == CURLHE_OK && range != _null )
        answer.mHasRange = ParseContentRange( range->value, answer.mRangeFirst, answer.mRangeLast, answer.mRangeTotal );
    return answer;
}

bool WebRequest::HandleAnswer( const Answer& answer, u32 heldBefore )
{
    const CURLcode result = answer.mResult;
    const long code = answer.mCode;
    const bool error = IsErrorStatus( code );
    bool keep = !error;
    bool complete = result == CURLE_OK && !error;

    const u32 start = mRangeStart == WebService::kOpenEnd ? mRangeStart : mRangeStart + heldBefore;
    if( code == kStatusPartialContent && !IsRangeAnswerValid( answer, start ) )
    {
        // Bytes from elsewhere in the resource would be appended as if they
        // continued it.
        keep = false;
        complete = false;
    }
    else if( code == kStatusOk && heldBefore != 0 && mBuffer != _null )
    {
        // A server that ignores the range of a resumed attempt answers 200
        // with the whole resource again (libcurl refuses such an answer to a
        // resume without passing on its body, unless it says the resource is
        // already complete). Appending it would duplicate the bytes already
        // held, so they are dropped and the resource starts afresh: with this
        // answer's body when it came, otherwise with the next attempt.
        const bool alreadyComplete = result == CURLE_OK && mPending == 0 && answer.mLength == heldBefore;
        if( !alreadyComplete )
        {
            ClearHeldBytes();
            mSize = 0;
            if( mPending == 0 )
                complete = false;
        }
    }

    if( keep )
        FlushChunks();
    else
        FreeChunks();

    if( complete && !HoldsWholeLength( answer ) )
        complete = false;

    // An error answer to a resumed request is a failed transfer for libcurl;
    // the float still has to leave the value of the bytes held.
    if( error )
        Publish( 0.0f );
    else if( complete )
        Publish( 1.0f );
    return complete;
}

bool WebRequest::IsRangeAnswerValid( const Answer& answer, u32 start ) const
{
    if( !answer.mHasRange || answer.mRangeFirst != start )
        return false;
    const bool bounded = mRangeEnd != WebService::kOpenEnd && mRangeEnd > start;
    if( bounded && answer.mRangeLast >= mRangeEnd )
        return false;
    return mPending <= answer.mRangeLast - answer.mRangeFirst + 1;
}

bool WebRequest::HoldsWholeLength( const Answer& answer ) const
{
    if( mBuffer == _null )
        return true;
    if( answer.mCode == kStatusOk )
        return answer.mLength == kNotStated || answer.mLength == mSize;
    if( answer.mCode == kStatusPartialContent && answer.mRangeTotal != kNotStated )
    {
        u64 end = answer.mRangeTotal;
        if( mRangeEnd != WebService::kOpenEnd && mRangeEnd < end )
            end = mRangeEnd;
        return static_cast<u64>( mRangeStart ) + mSize == end;
    }
    return true;
}

size_t WebRequest::OnWrite( char* data, size_t size, size_t count, void* userData )
{
    // libcurl's C code cannot take an exception: running out of memory here
    // answers a failed write, which ends the transfer.
    try
    {
        return static_cast<WebRequest*>( userData )->Write( data, static_cast<u32>( size * count ) );
    }
    catch( ... )
    {
        return 0;
    }
}

u32 WebRequest::Write( const char* data, u32 n )
{
    if( mFile.mHandle != _null )
    {
        if( n != 0 )
            mFile.Write( data, n, _null );
        return n;
    }

    if( mBuffer != _null )
        return Keep( data, n ) ? n : 0;

    if( mCallback != _null )
    {
        mCallback( data, n, mWritten, mUser1, mUser2 );
        mWritten += n;
    }
    return n;
}

bool WebRequest::Keep( const char* data, u32 n )
{
    // An answer that would carry the target past the limit ends its attempt
    // here (libcurl sees a short write), keeping what came before; sizes stay
    // within 32 bits.
    const u64 limit = LargestTarget();
    const u64 held = static_cast<u64>( mSize ) + mPending;
    if( held + n > limit )
        return false;

    MemoryBuffer* last = !mChunks.empty() ? mChunks.back().get() : _null;
    const u32 room = last != _null ? last->GetRemaining() : 0;
    const u32 into = room < n ? room : n;
    if( into != 0 )
    {
        Memory::MemCpy( last->mCursor, data, into );
        last->mCursor += into;
        mPending += into;
    }
    if( into < n )
    {
        // Every piece but the last is full, so the pieces take held + room
        // bytes (held counted before this write); a new one takes no more
        // than the limit leaves.
        const u32 rest = n - into;
        const u64 left = limit - held - room;
        u32 size = rest > kSmallestPiece ? rest : kSmallestPiece;
        if( size > left )
            size = static_cast<u32>( left );
        std::unique_ptr<MemoryBuffer> piece( new MemoryBuffer() );
        piece->Create( size );
        Memory::MemCpy( piece->mCursor, data + into, rest );
        piece->mCursor += rest;
        mChunks.push_back( std::move( piece ) );
        mPending += rest;
    }

    // The bodies of error answers and of redirects followed show no progress
    // of the resource.
    long code = kNoAnswer;
    if( mTransferHandle != _null )
        curl_easy_getinfo( mTransferHandle, CURLINFO_RESPONSE_CODE, &code );
    if( !IsErrorStatus( code ) && !IsRedirectStatus( code ) )
        CountReceived( n );
    return true;
}

int WebRequest::OnProgress( void* userData, double downloadTotal, double downloadNow, double uploadTotal,
                            double uploadNow )
{
    // As OnWrite: a failure aborts the transfer instead of passing through
    // libcurl.
    try
    {
        return static_cast<WebRequest*>( userData )->ReportProgress( downloadTotal, downloadNow );
    }
    catch( ... )
    {
        return kAbortTransfer;
    }
}

int WebRequest::ReportProgress( double downloadTotal, double downloadNow )
{
    if( downloadTotal != 0.0 )
    {
        const float received = static_cast<float>( static_cast<double>( mSize ) + downloadNow );
        const float total = static_cast<float>( static_cast<double>( mSize ) + downloadTotal );
        float ratio = received / total;
        if( ratio > ProgressCeiling() )
            ratio = ProgressCeiling();
        Publish( ratio );
    }

    if( mThread != _null && mThread->IsStopRequested() )
    {
        Log::OutputLog( L"[WS] Web download aborted at thread 0x%p",
                        reinterpret_cast<void*>( static_cast<uintptr_t>( mThread->mId ) ) );
        return kAbortTransfer;
    }
    return 0;
}

void WebRequest::FlushChunks()
{
    if( mBuffer != _null )
    {
        // The bytes held are appended to outside the owner's lock, in a block
        // of the worker's own, so that letting the worker go never waits for
        // a copy.
        HeldBytes held( *this );
        if( !held.IsTaken() )
        {
            FreeChunks();
            return;
        }
        MemoryBuffer& body = held.Body();
        if( mPending != 0 )
        {
            body.Resize( body.mSize + mPending );
            for( std::unique_ptr<MemoryBuffer>& slot : mChunks )
            {
                // Each piece goes as soon as it is copied: the bytes are held
                // about once, not twice, when the attempt ends.
                std::unique_ptr<MemoryBuffer> piece = std::move( slot );
                const u32 filled = static_cast<u32>( piece->mCursor - piece->mData );
                Memory::MemCpy( body.mCursor, piece->mData, filled );
                body.mCursor += filled;
            }
        }
        FreeChunks();
        mSize = body.mSize;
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
    mSession = handle;
    return true;
}

u32 WebRequest::LargestTarget() const
{
    const u32 service = WebServiceEnvironment::GetLargestTarget();
    return mLargestTarget < service ? mLargestTarget : service;
}

void WebRequest::Publish( float value )
{
    if( mProgress == _null )
        return;
    Thread::OwnerAccess access( mThread );
    if( !access.IsGranted() )
        return;
    float previous;
    __atomic_exchange( mProgress, &value, &previous, __ATOMIC_SEQ_CST );
}

void WebRequest::CountReceived( u32 n )
{
    if( mReceived == _null )
        return;
    // Wraps past 4 GiB: the count only tells that bytes came.
    mReceivedCount += n;
    Thread::OwnerAccess access( mThread );
    if( access.IsGranted() )
        __atomic_store_n( mReceived, mReceivedCount, __ATOMIC_SEQ_CST );
}

void WebRequest::ClearHeldBytes()
{
    Thread::OwnerAccess access( mThread );
    if( access.IsGranted() )
        mBuffer->Clear();
}

void WebRequest::FreeChunks()
{
    mChunks.clear();
    mPending = 0;
}

#pragma once

#include "Common/String.h"
#include "Common/StringPtr.h"
#include "Common/Types.h"
#include "Platform/File.h"
#include "Platform/UniqueHandle.h"
#include "Platform/WebSession.h"

#include <memory>
#include <vector>

class MemoryBuffer;
class Thread;

// Data sink of a request: size bytes at data; offset = bytes already handed
// over in this attempt.
typedef void ( *WebDataCallback )( const void* data, u32 size, u32 offset, void* user1, void* user2 );

// HTTP downloads on libcurl into a MemoryBuffer. Stateless: every operation is
// static; the state lives in the handles (a CURL* with its WebSession) and in
// the requests. Log lines carry the tag "[WS]".
//
// Session handles (defined in WebSession.cpp): a handle keeps its header
// lines and redirect records from one download to the next. Its owner makes
// it, adds header lines, runs downloads on it one at a time, and destroys it
// only after the Thread of the last download has been destroyed.
class WebService
{
public:
    // ---- Sessions ------------------------------------------------------------

    // A new handle with the user agent "libcurl-agent/1.0", the header lines
    // "Accept: */*" and "Connection: Keep-Alive", and an empty WebSession.
    // multi also makes a multi handle (nothing in the product drives one).
    // Null when libcurl cannot make a handle. Any thread.
    static CURL* CreateSession( bool multi );

    // Frees the handle with its WebSession, its header lines, its redirect
    // records and a request attached in multi mode. Null does nothing.
    static void DestroySession( CURL* handle );

    // Appends a header line (copied, in UTF-8) to the lines that every later
    // request on the handle sends. Nothing for an empty line, a line holding
    // CR or LF (it would end the line early and start lines of its own), a
    // null handle or a handle without WebSession.
    static void AddHeader( StringPtr line, CURL* handle );

    // "address:port" of the handle's last connection, or "NA" for a null
    // handle or when libcurl has no address.
    static String GetLocalAddress( CURL* handle );
    static String GetRemoteAddress( CURL* handle );

    // The handle's WebSession, or null (also for a null handle).
    static WebSession* GetSession( CURL* handle );

    // ---- Downloads -----------------------------------------------------------

    // A range end that stands for the end of the resource, and a timeout of
    // one attempt on the calling thread without a time limit.
    static constexpr u32 kOpenEnd = 0xFFFFFFFF;
    static constexpr u32 kNoTimeLimit = 0xFFFFFFFF;

    // Downloads url into target (owned by the caller), asking for the bytes
    // [rangeStart, rangeEnd) (rangeEnd kOpenEnd: to the end; 0 or not above
    // the start: the whole resource). session may be null: each attempt then
    // makes a handle of its own. cookie is sent when not empty. An answer that
    // would carry the target past largestTarget bytes (or the service's own
    // limit, kLargestTarget, when that is lower) fails its attempt, keeping
    // the bytes before. When received is given it counts the body bytes that
    // every attempt has received so far (not those of error answers or of
    // redirects followed), from 0; it only grows (wrapping past 4 GiB), so a
    // caller can tell a slow download from a stalled one also when the answer
    // states no length. Read it with ReadReceived.
    //
    // An attempt whose URL (as given, or a redirect target) holds a control
    // character or a space, or whose cookie holds CR or LF, fails without a
    // request and logs "[WS] Web download refused".
    //
    // Before it returns, *progress and *received are 0 and target is
    // cleared; from then on only the download writes them, until it ends.
    //
    // timeout 0: the download runs on a Thread of its own, repeating the
    // transfer one second after each failure, each repeat asking only for the
    // bytes not yet received, until it succeeds or the Thread is destroyed.
    // The returned Thread belongs to the caller. Destroying it (delete) stops
    // the download and returns when the worker has ended (it notices within
    // about a second, and a pause between attempts ends at once);
    // Thread::Dismiss returns within Thread::kStopBoundMs instead: a worker
    // that has not ended by then (held in a call that cannot be stopped, such
    // as a name lookup) is let go and never touches target, *progress or
    // *received again; when Dismiss returns false the let-go worker also
    // keeps the caller's session and destroys it at its end, so the caller
    // must forget it. While the download runs, *progress holds 0.0 to 0.9999;
    // it becomes exactly 1.0 once, after the last byte is in target, and the
    // worker never touches target again. Read *progress atomically
    // (WebService::ReadProgress) and target only after reading 1.0 or after
    // destroying or dismissing the Thread.
    //
    // timeout other than 0: one attempt on the calling thread, with an overall
    // limit of max(timeout / 1000, 1) seconds unless timeout is kNoTimeLimit.
    //
    // Out of memory: on the calling thread (making the request or the worker,
    // or the attempt of timeout other than 0) Download throws std::bad_alloc.
    // On the worker, a transfer that runs out fails its attempt, which is
    // repeated after the pause; running out anywhere else ends the download
    // as failed: *progress stays below 1.0, target keeps the bytes held
    // before, and the worker idles until its Thread is destroyed.
    //
    // Returns the worker's Thread, or null when the download ran on the
    // calling thread, was attached to the session's multi handle, or no
    // worker could be started.
    static Thread* Download( StringPtr url, MemoryBuffer* target, u32 timeout, float* progress, u32 rangeStart,
                             u32 rangeEnd, CURL* session, StringPtr cookie, u32 largestTarget = kLargestTarget,
                             u32* received = _null );

    // Atomic reads of the progress float and the received count that a
    // download publishes.
    static float ReadProgress( const float* progress );
    static u32 ReadReceived( const u32* received );

    // Targets are kept below 2 GiB: an answer that would carry the target past
    // this many bytes fails its attempt, keeping the bytes received before.
    static constexpr u32 kLargestTarget = 0x7FFFFFFF;

    // False when url holds a character that could end or split a request
    // line: a control character (below U+0020, U+007F, U+0080 to U+009F) or a
    // space.
    static bool IsRequestableUrl( StringPtr url );
    // True when text holds CR or LF, which would end a header line early.
    static bool HoldsLineBreak( StringPtr text );
};

// A handle of the service with its WebSession, destroyed with them when its
// owner goes.
typedef UniqueHandle<NullInvalidTraits<CURL*, &WebService::DestroySession>> UniqueSession;

// One download. Made by WebService::Download and held from then on by one
// owner (a std::unique_ptr): the worker's task, the calling thread in
// synchronous mode, or the handle's WebSession in multi mode. Plain class;
// used by one thread at a time.
class WebRequest
{
public:
    WebRequest( StringPtr url, MemoryBuffer* target, u32 timeout, float* progress, u32 rangeStart, u32 rangeEnd,
                CURL* session, StringPtr cookie, u32 largestTarget = WebService::kLargestTarget,
                u32* received = _null );

    // Frees what the request holds: never the target, the progress float or
    // a caller's handle, unless the worker was let go with that handle. On a
    // worker it hands back to the Thread (Thread::HandBack).
    ~WebRequest();

    WebRequest( const WebRequest& ) = delete;
    WebRequest& operator=( const WebRequest& ) = delete;

    // The worker's task, which owns the request from its start: attempts one
    // second apart until one succeeds or a stop is requested, then frees the
    // request. Returns false.
    static bool RunTask( Thread* thread, void* request, void* unused );

    // One attempt. True when the transfer completed with a status below 400
    // or from 600 on and the answer holds (or, in multi mode, when the
    // transfer was attached). What an answer does to the bytes held:
    // - a 200 to a resumed request replaces them: its body starts the
    //   resource afresh; one without a body (unless its length is exactly the
    //   bytes held, libcurl's answer for a resource already complete) leaves
    //   nothing, and the next attempt asks for the whole resource;
    // - a 206 must state a range that starts at the first missing byte and
    //   ends within the range asked for, and bring no more than it states;
    //   otherwise the attempt fails keeping nothing of it;
    // - an answer that states the resource's whole length (Content-Length of
    //   a 200, the total of a 206's range, cut at the end asked for) succeeds
    //   only with exactly that many bytes held; fewer repeat the attempt.
    // After every answer with a status from 400 to 599 the progress float
    // reads 0.0, whatever libcurl made of the transfer.
    bool Perform();

    // libcurl's write and progress functions; userData is the request. No
    // exception leaves them, since libcurl's C code cannot take one: a
    // failure inside (no memory for a piece, say) answers a failed write or
    // an abort, which ends the transfer.
    static size_t OnWrite( char* data, size_t size, size_t count, void* userData );
    static int OnProgress( void* userData, double downloadTotal, double downloadNow, double uploadTotal,
                           double uploadNow );

    // Appends the bytes of the attempt's pieces to the target (one growth),
    // freeing each piece once it is copied, so that the bytes are held about
    // once; mSize becomes the target's size. The bytes held move out of the
    // target into a block of the worker's own while they are appended, and
    // back under an OwnerAccess, however it ends (std::bad_alloc when the
    // target cannot grow, the target and mSize as they were); a worker let go
    // meanwhile frees them.
    void FlushChunks();

    // After a 301, 302 or 303: records the target and makes the request keep
    // the handle. False when there is no target or the URL's records are full.
    bool FollowRedirect( CURL* handle, WebSession* session );

    String mUrl;
    ScopedFile mFile;      // file target; closed in every request of the product
    MemoryBuffer* mBuffer; // target, the caller's
    String mCookie;
    WebDataCallback mCallback; // data sink; null in every request of the product
    void* mUser1;
    void* mUser2;
    Thread* mThread; // null in synchronous mode
    u32 mTimeout;
    float* mProgress;
    u32 mSize;    // bytes of the resource held in the target
    u32 mWritten; // bytes handed to mCallback in this attempt
    u32 mRangeStart;
    u32 mRangeEnd;
    CURL* mSession; // null: each attempt makes its own handle
    // Pieces of the current attempt, in arrival order, each filled from its
    // start to its cursor; only the last one may have room left, which the
    // next write fills first. What the pieces take counts against the
    // largest target, so memory follows what was received, however small
    // the writes.
    std::vector<std::unique_ptr<MemoryBuffer>> mChunks;
    u32 mPending; // bytes received in mChunks

    // mSession when it was made for this request (an attempt's own handle
    // that a redirect made the request keep).
    UniqueSession mOwnedSession;

    u32 mLargestTarget;    // the most bytes the target may hold
    u32* mReceived;        // the caller's count of body bytes received, or null
    u32 mReceivedCount;    // what *mReceived was last given
    CURL* mTransferHandle; // the handle of the transfer under way, or null

private:
    struct Answer;

    // The steps of one attempt: the options of the request, the range still
    // missing, attaching to a multi handle instead of transferring, the
    // transfer, and what its answer does to the target and the progress.
    // False, with nothing set, when the URL or the cookie is refused.
    bool SetRequestOptions( CURL* handle, WebSession* session );
    void SetRangeOptions( CURL* handle );
    void AttachToMulti( CURL* handle, WebSession* session );
    Answer Transfer( CURL* handle );
    bool HandleAnswer( const Answer& answer, u32 heldBefore );
    bool IsRangeAnswerValid( const Answer& answer, u32 start ) const;
    bool HoldsWholeLength( const Answer& answer ) const;

    // What OnWrite and OnProgress do, inside their barriers.
    u32 Write( const char* data, u32 n );
    int ReportProgress( double downloadTotal, double downloadNow );

    // Keeps n received bytes in the pieces; false when the target would pass
    // the largest target.
    bool Keep( const char* data, u32 n );

    // The bytes that a download may hold: its own limit or the service's.
    u32 LargestTarget() const;

    // Writes into the caller's memory, each under an OwnerAccess; nothing is
    // written once the worker has been let go.
    void Publish( float value );
    void CountReceived( u32 n );
    // The bytes held, moved out of the target for the life of the object
    // and back into it when it ends; nothing moves once the worker has been
    // let go.
    class HeldBytes;
    void ClearHeldBytes();

    void FreeChunks();
};

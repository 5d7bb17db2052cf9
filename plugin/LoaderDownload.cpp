// The loader's download: its attempts over the configured host and the CDN
// addresses, and the check of a finished download.
#include "Common/Compression.h"
#include "Common/MD5.h"
#include "Common/StringFormatter.h"
#include "Common/Time.h"
#include "LoaderEnvironment.h"
#include "LoaderHost.h"
#include "LoaderSettings.h"
#include "Platform/File.h"
#include "Platform/FileSystem.h"
#include "Platform/System.h"
#include "Platform/Thread.h"
#include "Platform/WebService.h"

#include <memory>
#include <tuple>

namespace
{
// Every loader request names the plug-in's version (1.0.0.4) in its query,
// appended to the URL as it stands.
const wchar_t kVersionQuery[] = L"?pv=10004";

// A body is hashed in pieces of this size (a multiple of 64, as chaining
// needs), so that a stop is seen between them.
constexpr u32 kDigestPiece = 1024 * 1024;

// A finished loader download on its way through the unpack worker. The body
// is the worker's own; the other fields name where it goes back, which the
// worker writes only under its OwnerAccess.
struct UnpackJob
{
    MemoryBuffer mBody;
    u32 mLargest;          // the most bytes the body may unpack to
    HWND mWindow;          // told by a tick that the body is back; may be null
    MemoryBuffer* mTarget; // the owner's: gets the body back
    MD5Digest* mDigest;    // the owner's
    u32* mResult;          // the owner's: LoaderHost::kUnpack...
};

// The library's digest of the whole body (as one Compute over it), or false
// when a stop was requested before it was complete.
bool DigestUnlessStopped( Thread* thread, const MemoryBuffer& body, MD5Digest& digest )
{
    const u8* data = body.GetData();
    const u32 size = body.GetSize();
    if( size <= kDigestPiece )
    {
        digest = MD5::Compute( data, size );
        return true;
    }
    digest = MD5::Compute( data, kDigestPiece, size );
    for( u32 done = kDigestPiece; done < size; done += kDigestPiece )
    {
        if( thread != _null && thread->IsStopRequested() )
            return false;
        const u32 piece = size - done < kDigestPiece ? size - done : kDigestPiece;
        digest = MD5::Process( digest, data + done, piece, size );
    }
    return true;
}

bool IsStopRequested( Thread* thread )
{
    return thread != _null && thread->IsStopRequested();
}

// Gives the job's body back to its owner when the task ends, however it
// ends: unpacked, with its digest, or as it stood, without one (an unpack
// that ran out of memory). Nothing goes back to an owner that is stopping
// the worker or has let it go.
class UnpackHandover
{
public:
    UnpackHandover( Thread* thread, UnpackJob& job ) : mThread( thread ), mJob( job ), mHashed( false ) {}
    ~UnpackHandover()
    {
        if( IsStopRequested( mThread ) )
            return;
        Thread::OwnerAccess access( mThread );
        if( !access.IsGranted() )
            return;
        mJob.mTarget->Take( mJob.mBody );
        *mJob.mDigest = mDigest;
        __atomic_store_n( mJob.mResult, mHashed ? LoaderHost::kUnpackHashed : LoaderHost::kUnpackCutShort,
                          __ATOMIC_SEQ_CST );
        // The check runs on the next tick; this one comes at once.
        if( mThread != _null && mJob.mWindow != _null )
            PostMessageW( mJob.mWindow, WM_TIMER, LoaderHost::kTickTimer, 0 );
    }
    UnpackHandover( const UnpackHandover& ) = delete;
    UnpackHandover& operator=( const UnpackHandover& ) = delete;

    void SetDigest( const MD5Digest& digest )
    {
        mDigest = digest;
        mHashed = true;
    }

private:
    Thread* mThread;
    UnpackJob& mJob;
    MD5Digest mDigest;
    bool mHashed;
};

// The unpack worker's task (also run on the window thread, with a null
// Thread, when no worker can be started). The body is unpacked and hashed in
// the job, which the task frees: a worker stopped or let go meanwhile gives
// nothing back and frees the body with it.
bool UnpackTask( Thread* thread, void* param, void* /*unused*/ )
{
    std::unique_ptr<UnpackJob> job( static_cast<UnpackJob*>( param ) );
    UnpackHandover handover( thread, *job );
    LoaderEnvironment::BeforeUnpack();
    if( IsStopRequested( thread ) )
        return false;

    // A body that is not a container stays as received; one that does not
    // unpack, or states more than the largest loader, stays as it is,
    // unallocated, and fails the digest. Nothing unchecked reaches the disk.
    Compression::DecompressBuffer( job->mBody, job->mLargest );
    MD5Digest digest;
    if( DigestUnlessStopped( thread, job->mBody, digest ) )
        handover.SetDigest( digest );
    return false;
}

// A host name, or a CDN address in its place, holds ASCII letters, digits and
// "-._" (names and IPv4 addresses) and ":[]" (a port, an IPv6 address in
// brackets). Anything else, a control character or a blank above all, could
// end the request line or the Host line and begin a line or a request of its
// own, or make the URL name another place.
bool IsHostText( StringPtr text )
{
    for( u32 i = 0; i < text.Length(); ++i )
    {
        const wchar_t unit = text[i];
        const bool letterOrDigit =
            ( unit >= L'a' && unit <= L'z' ) || ( unit >= L'A' && unit <= L'Z' ) || ( unit >= L'0' && unit <= L'9' );
        if( !letterOrDigit && StringPtr( L"-._:[]" ).SearchL2R( unit, true ) == StringPtr::kNotFound )
            return false;
    }
    return true;
}

// The name of a copy beside path: the thread id put before the file name's
// own extension ("%ls-%.8x.%ls"; a name without one gets an empty one). A
// '.' in a folder's name is no extension.
String ThreadIdCopyPath( StringPtr path )
{
    const u32 backslash = path.SearchR2L( L'\\', true );
    const u32 slash = path.SearchR2L( L'/', true );
    const u32 dot = path.SearchR2L( L'.', true );
    const bool hasExtension = dot != StringPtr::kNotFound && ( backslash == StringPtr::kNotFound || dot > backslash ) &&
                              ( slash == StringPtr::kNotFound || dot > slash );
    const String stem = hasExtension ? String( path, dot ) : String( path );
    const String extension = hasExtension ? String( path.Str() + dot + 1 ) : String();
    return StringFormatter::FormatString( L"%ls-%.8x.%ls", stem.Str(), GetThreadID(), extension.Str() );
}
} // namespace

String LoaderHost::GetHostName( StringPtr url )
{
    if( url.Length() == 0 )
        return String();
    Array<String> pieces;
    StringFormatter::SplitString( url, pieces, L"/", L" \t" );
    for( u32 i = 0; i < pieces.GetLength(); ++i )
    {
        const String& piece = pieces[i];
        if( piece.Length() != 0 && !StringPtr( piece ).StartsWith( L"http", true ) )
            return piece.BeforeFirst( L':' );
    }
    return String();
}

void LoaderHost::DownloadLoader()
{
    if( mLoaderUrl.Length() == 0 )
        return;

    // Every attempt names the host in its Host line, whichever address it
    // goes to: a host that could break that line is asked for nowhere. The
    // page then shows the loader refusal, as for a file that cannot run.
    const String host = GetHostName( mLoaderUrl );
    if( !IsHostText( host ) )
    {
        mMessage = WithSupportAddress( kLoaderRefusal );
        mLoaderProgress = 1.0f;
        return;
    }

    mLoaderProgress = 0.0f;
    // Only once the worker has ended, or has been let go, may its buffer be
    // cleared; a worker let go takes the session, so a new one is made below.
    StopDownload();
    mDownloadBuffer.Clear();

    if( mSession == _null )
    {
        mSession = WebService::CreateSession( false );
        if( host.Length() != 0 )
            WebService::AddHeader( StringFormatter::FormatString( L"Host: %ls", host.Str() ), mSession );
    }

    // Each attempt gets its own time without progress, and a new body is
    // checked and saved anew.
    mStallTick = 0;
    mStallReceived = 0;
    mSavedDownload = SavedDownload::kNone;

    String url( mLoaderUrl );
    const u32 count = mCdnAddresses.GetLength();
    // A CDN address that could break the request is passed over; the
    // configured host, index 0, can always be asked.
    while( mMirrorIndex >= 1 && mMirrorIndex <= count && !IsHostText( mCdnAddresses[mMirrorIndex - 1] ) )
        mMirrorIndex = ( mMirrorIndex + 1 ) % ( count + 1 );
    if( mMirrorIndex >= 1 && mMirrorIndex <= count )
    {
        const String& address = mCdnAddresses[mMirrorIndex - 1];
        if( host.Length() != 0 && address.Length() != 0 )
            url.Replace( host, address, true );
    }
    url = url + kVersionQuery;

    mDownloadThread = WebService::Download( url, &mDownloadBuffer, 0, &mLoaderProgress, 0, WebService::kOpenEnd,
                                            mSession, L"", GetLargestLoaderSize(), &mLoaderReceived );
    mDownloadOnSession = mDownloadThread != _null ? 1 : 0;
}

void LoaderHost::StopDownload()
{
    const bool onSession = mDownloadOnSession != 0;
    mDownloadOnSession = 0;
    if( !Thread::Dismiss( &mDownloadThread ) && onSession )
        mSession = _null;
    // The unpack borrows nothing but what its OwnerAccess guards: once it is
    // dismissed there is nothing it could still give back.
    std::ignore = Thread::Dismiss( &mUnpackThread );
    mUnpackResult = kUnpackPending;
}

bool LoaderHost::TakeUnpackedDownload()
{
    if( mUnpackThread == _null && mUnpackResult == kUnpackPending )
    {
        std::unique_ptr<UnpackJob> job( new UnpackJob() );
        // The body moves to the worker without a copy.
        job->mBody.Take( mDownloadBuffer );
        job->mLargest = GetLargestLoaderSize();
        job->mWindow = mWindow;
        job->mTarget = &mDownloadBuffer;
        job->mDigest = &mUnpackedDigest;
        job->mResult = &mUnpackResult;
        mUnpackThread = Thread::RunInNewThread( &UnpackTask, job.get(), _null );
        // The task owns the job from here on, on the worker or right here.
        UnpackJob* handedOver = job.release();
        if( mUnpackThread == _null )
            UnpackTask( _null, handedOver, _null );
    }
    if( __atomic_load_n( &mUnpackResult, __ATOMIC_SEQ_CST ) == kUnpackPending )
        return false;
    // The worker has given everything back and only idles now.
    std::ignore = Thread::Dismiss( &mUnpackThread );
    return true;
}

bool LoaderHost::CheckDownload()
{
    if( mLoaderPath.Length() == 0 || mDownloadThread == _null || mBlocked != 0 )
        return false;

    const u32 count = mCdnAddresses.GetLength();
    const float progress = WebService::ReadProgress( &mLoaderProgress );
    if( progress == 0.0f )
    {
        // A body without a stated length keeps the progress at 0.0 until its
        // end: bytes received since the last look restart the clock.
        const u32 now = LoaderEnvironment::GetTickCount();
        const u32 received = WebService::ReadReceived( &mLoaderReceived );
        if( mStallTick == 0 || received != mStallReceived )
        {
            mStallTick = now;
            mStallReceived = received;
        }
        else if( now - mStallTick > kStallMilliseconds )
        {
            mMirrorIndex = ( mMirrorIndex + 1 ) % ( count + 1 );
            DownloadLoader();
        }
    }
    if( WebService::ReadProgress( &mLoaderProgress ) != 1.0f )
        return false;

    if( mSavedDownload == SavedDownload::kRefused )
        return false;

    if( mSavedDownload == SavedDownload::kNone )
    {
        if( !TakeUnpackedDownload() )
            return false;
        // A body that could not be unpacked counts as one of another digest.
        if( mUnpackResult != kUnpackHashed ||
            !StringPtr( MD5::ToString( mUnpackedDigest ) ).EqualsIgnoreCase( mLoaderMD5 ) )
        {
            mMirrorIndex = ( mMirrorIndex + 1 ) % ( count + 1 );
            DownloadLoader();
            return false;
        }
        mSavedDownload = SavedDownload::kVerified;
    }

    // A saved file that has gone since (removed by someone else while a start
    // could not examine it) is saved again from the verified body.
    if( mSavedDownload == SavedDownload::kSaved && FileExists( mLoaderPath ) )
        return true;

    if( FileExists( mLoaderPath ) && !RemoveFile( mLoaderPath ) )
    {
        mLoaderPath = ThreadIdCopyPath( mLoaderPath );
        mTempLoaderFile = 1;
    }
    if( !SaveFile( mLoaderPath, mDownloadBuffer ) )
    {
        // What a failed save left is no verified file; the next tick saves
        // again.
        RemoveFile( mLoaderPath );
        mSavedDownload = SavedDownload::kVerified;
        return false;
    }
    mSavedDownload = SavedDownload::kSaved;
    return true;
}

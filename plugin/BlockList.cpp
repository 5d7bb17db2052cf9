// The block list: records of a refused file's digest and the message to show
// for it, fetched after every start and checked on the tick.
//
// The list comes from outside: every read goes through the buffer's checked
// reads, which refuse to read past its end, so no byte sequence of any length
// can make the check read outside the buffer.
#include "Common/MD5.h"
#include "LoaderHost.h"
#include "LoaderSettings.h"
#include "Platform/FileSystem.h"
#include "Platform/System.h"
#include "Platform/WebService.h"

namespace
{
const wchar_t kDefaultBlockMessage[] = L"Illegle loader, contact ";

// Moves the cursor past count UTF-16 units when all of them are there;
// otherwise leaves it where it is.
bool SkipUnits( MemoryBuffer& buffer, u32 count )
{
    const u64 bytes = 2 * static_cast<u64>( count );
    if( buffer.GetRemaining() < bytes )
        return false;
    buffer.mCursor += bytes;
    return true;
}
} // namespace

void LoaderHost::DownloadBlockList()
{
    // Once the worker has ended, or has been let go, nothing writes into the
    // buffer any more.
    StopDownload();
    mDownloadBuffer.Clear();
    mBlockListProgress = 0.0f;
    mDownloadThread = WebService::Download( GetBlockListUrl(), &mDownloadBuffer, 0, &mBlockListProgress, 0,
                                            WebService::kOpenEnd, _null, L"", kLargestBlockList );
}

void LoaderHost::CheckBlockList()
{
    if( mBlocked != 0 || WebService::ReadProgress( &mBlockListProgress ) != 1.0f )
        return;
    // Each completed download is examined once. The worker has finished
    // with the progress and the buffer once it has published 1.0.
    mBlockListProgress = 0.0f;
    if( mDownloadBuffer.GetSize() < sizeof( MD5Digest ) )
        return;

    // The list is read to its end and the last record that names the file
    // decides the message; its text is read once, after the walk, so that a
    // long list costs one pass of comparisons on the window thread.
    const MD5Digest fileDigest = ComputeFileMD5( mLoaderPath );
    bool named = false;
    u32 namedLength = 0;
    const u8* namedText = _null;
    mDownloadBuffer.mCursor = mDownloadBuffer.mData;
    MD5Digest recordDigest;
    while( mDownloadBuffer.Read( recordDigest ) )
    {
        // A length cut off by the end counts as 0; a text cut off by the end
        // is read as "" and the cursor stays behind the length.
        u32 length = 0;
        mDownloadBuffer.Read( length );
        const u8* text = mDownloadBuffer.mCursor;
        const bool whole = length > 0 && SkipUnits( mDownloadBuffer, length );
        if( recordDigest == fileDigest )
        {
            named = true;
            namedLength = length;
            namedText = whole ? text : _null;
        }
    }
    if( !named )
        return;

    String text;
    if( namedText != _null )
    {
        mDownloadBuffer.mCursor = const_cast<u8*>( namedText );
        mDownloadBuffer.ReadString( text, namedLength );
    }
    // The game's delete call may have the page close the control; that
    // shutdown comes after this check, and the status text stays the
    // record's.
    CallScope call( *this );
    mMessage = namedLength > 0 ? text : WithSupportAddress( kDefaultBlockMessage );
    mBlocked = 1;
    UnloadLoader();
    if( !mShutdownPending )
        SetWindowTimer( mWindow, kTickTimer, kTickMilliseconds, _null );
}

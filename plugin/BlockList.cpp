// The block list: records of a refused file's digest and the message to show
// for it, fetched after every start and checked on the tick.
//
// The list comes from outside: every read goes through the buffer's checked
// reads, which refuse to read past its end, so no byte sequence of any length
// can make the check read outside the buffer.
#include "LoaderHost.h"

#include "LoaderSettings.h"

#include "Common/MD5.h"
#include "Platform/FileSystem.h"
#include "Platform/System.h"
#include "Platform/WebService.h"

namespace
{
const wchar_t kDefaultBlockMessage[] = L"Illegle loader, contact ";
const u32 kTickTimer = 1;
const u32 kTickMilliseconds = 100;
} // namespace

void LoaderHost::CheckBlockList()
{
    if( mBlocked != 0 || WebService::ReadProgress( &mBlockListProgress ) != 1.0f )
        return;
    // Each completed download is examined once. The worker has finished
    // with the progress and the buffer once it has published 1.0.
    mBlockListProgress = 0.0f;
    if( mDownloadBuffer.GetSize() < sizeof( MD5Digest ) )
        return;

    const MD5Digest fileDigest = ComputeFileMD5( mLoaderPath );
    mDownloadBuffer.mCursor = mDownloadBuffer.mData;
    MD5Digest recordDigest;
    while( mDownloadBuffer.Read( recordDigest ) )
    {
        // A length cut off by the end counts as 0; a text cut off by the end
        // is read as "" and the cursor stays behind the length.
        u32 length = 0;
        String text;
        mDownloadBuffer.Read( length );
        if( length > 0 )
            mDownloadBuffer.ReadString( text, length );

        if( recordDigest == fileDigest )
        {
            // Every record is read: the last one that names the file decides
            // the message.
            mMessage = length > 0 ? text : WithSupportAddress( kDefaultBlockMessage );
            mBlocked = 1;
            UnloadLoader();
            SetWindowTimer( mWindow, kTickTimer, kTickMilliseconds, _null );
        }
    }
}

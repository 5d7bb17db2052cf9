#include "LoaderSettings.h"

#include "BuildSettings.h"
#include "BuiltLoaderDigests.h"
#include "Common/Memory.h"

namespace
{
struct DigestTable
{
    u8 mBytes[4][16];
    u32 mCount;
};

// The digests of the loaders this build made come first, then the configured
// ones; the build keeps the two together at four at most.
DigestTable CollectAcceptedDigests()
{
    DigestTable table = {};
    for( u32 i = 0; i < kBuiltLoaderDigestCount && table.mCount < 4; ++i )
        Memory::MemCpy( table.mBytes[table.mCount++], kBuiltLoaderDigests[i], 16 );
    for( u32 i = 0; i < kAcceptedLoaderDigestCount && table.mCount < 4; ++i )
        Memory::MemCpy( table.mBytes[table.mCount++], kAcceptedLoaderDigests[i], 16 );
    return table;
}

const DigestTable kAcceptedDigestTable = CollectAcceptedDigests();
} // namespace

// The settings as the code reads them; tests put their own in place through
// tests/Seams/LoaderHostSeam.h.
namespace LoaderHostSeam
{
const wchar_t* const* sAcceptedPublishers = kAcceptedPublishers;
const u8 ( *sAcceptedDigests )[16] = kAcceptedDigestTable.mBytes;
u32 sAcceptedDigestCount = kAcceptedDigestTable.mCount;
const wchar_t* sSupportAddress = kSupportAddress;
const wchar_t* sBlockListUrl = kBlockListUrl;
u32 sLargestLoaderSize = kLargestLoaderBytes;
} // namespace LoaderHostSeam

bool IsAcceptedPublisher( StringPtr name )
{
    for( const wchar_t* const* publisher = LoaderHostSeam::sAcceptedPublishers; *publisher != _null; ++publisher )
    {
        if( name == StringPtr( *publisher ) )
            return true;
    }
    return false;
}

bool IsAcceptedDigest( const MD5Digest& digest )
{
    if( digest == MD5Digest() )
        return false;
    for( u32 i = 0; i < LoaderHostSeam::sAcceptedDigestCount; ++i )
    {
        if( Memory::MemEqual( &digest, LoaderHostSeam::sAcceptedDigests[i], sizeof( MD5Digest ) ) )
            return true;
    }
    return false;
}

StringPtr GetSupportAddress()
{
    return LoaderHostSeam::sSupportAddress;
}

StringPtr GetBlockListUrl()
{
    return LoaderHostSeam::sBlockListUrl;
}

u32 GetLargestLoaderSize()
{
    return LoaderHostSeam::sLargestLoaderSize;
}

String WithSupportAddress( StringPtr text )
{
    return String( text ) + LoaderHostSeam::sSupportAddress;
}

#include "LoaderSettings.h"

#include "Common/Memory.h"
#include "LoaderPolicy.h"

static_assert( sizeof( MD5Digest ) == kLoaderDigestBytes, "an accepted digest is the raw bytes of an MD5Digest" );

bool IsAcceptedPublisher( StringPtr name )
{
    for( const wchar_t* const* publisher = GetLoaderPolicy().mAcceptedPublishers; *publisher != _null; ++publisher )
        if( name == StringPtr( *publisher ) )
            return true;
    return false;
}

bool IsAcceptedDigest( const MD5Digest& digest )
{
    if( digest == MD5Digest() )
        return false;
    const LoaderPolicy& policy = GetLoaderPolicy();
    for( u32 i = 0; i < policy.mAcceptedDigestCount; ++i )
        if( Memory::MemEqual( &digest, policy.mAcceptedDigests[i], sizeof( MD5Digest ) ) )
            return true;
    return false;
}

StringPtr GetSupportAddress()
{
    return GetLoaderPolicy().mSupportAddress;
}

StringPtr GetBlockListUrl()
{
    return GetLoaderPolicy().mBlockListUrl;
}

u32 GetLargestLoaderSize()
{
    return GetLoaderPolicy().mLargestLoaderSize;
}

String WithSupportAddress( StringPtr text )
{
    return String( text ) + GetLoaderPolicy().mSupportAddress;
}

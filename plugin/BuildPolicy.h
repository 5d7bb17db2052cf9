// The settings of this build as a LoaderPolicy, constant data. Included by
// the DLL's definition of GetLoaderPolicy and by the test programs' one, which
// starts from the same values.
#pragma once

#include "BuildSettings.h"
#include "BuiltLoaderDigests.h"
#include "LoaderPolicy.h"

namespace BuildPolicy
{
struct DigestTable
{
    u8 mBytes[kAcceptedDigestSlots][kLoaderDigestBytes];
    u32 mCount;
};

// The digests of the loaders this build made come first, then the configured
// ones; the build keeps the two together within the slots.
constexpr DigestTable CollectAcceptedDigests()
{
    DigestTable table = {};
    for( u32 i = 0; i < kBuiltLoaderDigestCount && table.mCount < kAcceptedDigestSlots; ++i, ++table.mCount )
        for( u32 b = 0; b < kLoaderDigestBytes; ++b )
            table.mBytes[table.mCount][b] = kBuiltLoaderDigests[i][b];
    for( u32 i = 0; i < kAcceptedLoaderDigestCount && table.mCount < kAcceptedDigestSlots; ++i, ++table.mCount )
        for( u32 b = 0; b < kLoaderDigestBytes; ++b )
            table.mBytes[table.mCount][b] = kAcceptedLoaderDigests[i][b];
    return table;
}

constexpr DigestTable kAcceptedDigests = CollectAcceptedDigests();

constexpr LoaderPolicy kPolicy = {
    kAcceptedPublishers, kAcceptedDigests.mBytes, kAcceptedDigests.mCount,
    kSupportAddress,     kBlockListUrl,           kLargestLoaderBytes,
};
} // namespace BuildPolicy

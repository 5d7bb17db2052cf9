#pragma once

#include "Common/Types.h"

// What decides which loaders may run, what the refusals name and where the
// block list comes from: the settings of the build. The DLL's definition of
// GetLoaderPolicy (LoaderPolicy.cpp) answers constant data made at build time
// (BuildPolicy.h); a test program links a definition of its own in its place
// (seams/LoaderHostSeam.cpp). Any thread.
//
// An accepted digest is the 16 raw bytes of an MD5Digest (the order it has in
// memory); a build accepts at most four of them.
constexpr u32 kLoaderDigestBytes = 16;
constexpr u32 kAcceptedDigestSlots = 4;

struct LoaderPolicy
{
    const wchar_t* const* mAcceptedPublishers;          // display names; a null entry ends the list
    const u8 ( *mAcceptedDigests )[kLoaderDigestBytes]; // raw digests of accepted unsigned loaders
    u32 mAcceptedDigestCount;
    const wchar_t* mSupportAddress; // ends the refusal and block messages
    const wchar_t* mBlockListUrl;
    u32 mLargestLoaderSize; // bytes; a larger loader download fails its attempt
};

const LoaderPolicy& GetLoaderPolicy();

#pragma once

#include "Common/MD5.h"
#include "Common/String.h"
#include "Common/StringPtr.h"

// The settings of the build that decide which loaders may run and where the
// block list comes from, read through GetLoaderPolicy (LoaderPolicy.h): in the
// DLL constant data made from CMake cache variables. Any thread.

// True when name equals one of the accepted publishers exactly, unit by unit.
bool IsAcceptedPublisher( StringPtr name );

// True when the 16 raw bytes of digest equal those of one accepted digest.
// The all-zero digest, which stands for a file that could not be read, is
// never accepted.
bool IsAcceptedDigest( const MD5Digest& digest );

// The contact that ends the refusal and block messages.
StringPtr GetSupportAddress();

// The block list's URL.
StringPtr GetBlockListUrl();

// The most bytes a loader download may bring, and a loader may unpack to.
u32 GetLargestLoaderSize();

// text followed by the support address.
String WithSupportAddress( StringPtr text );

#pragma once

#include "Common/MD5.h"
#include "Common/String.h"
#include "Common/StringPtr.h"
#include "Common/Types.h"

// What the loader host asks of the machine around it. The DLL's definitions
// (LoaderEnvironment.cpp, the only ones a shipped binary holds) ask the
// platform; a test program links definitions of its own in their place
// (seams/LoaderHostSeam.cpp), so that no switch of a test lives in the
// product. Window thread.
namespace LoaderEnvironment
{
// The user's profile folder, base of the install record and folder.
String GetProfileDirectory();
// Bytes free to the user on a volume ("c:"), 0 when unknown.
u64 GetVolumeFreeSpace( StringPtr volume );
// The folder below which the launcher program lies.
String GetLauncherBaseDirectory();
// The digest of an unsigned loader file, all zero when it cannot be read.
MD5Digest ComputeLoaderDigest( StringPtr path );
// Called after the loader file has been checked and before it is loaded,
// while the file is held unchanged: does nothing in the DLL.
void AfterLoaderCheck( StringPtr path );
// The clock of the download's stall rule, in milliseconds.
u32 GetTickCount();
// Called on the unpack worker of a finished loader download (not the window
// thread) before it unpacks: does nothing in the DLL.
void BeforeUnpack();
} // namespace LoaderEnvironment

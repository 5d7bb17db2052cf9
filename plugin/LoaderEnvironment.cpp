#include "LoaderEnvironment.h"

#include "Common/Time.h"
#include "Platform/FileSystem.h"
#include "Platform/System.h"

String LoaderEnvironment::GetProfileDirectory()
{
    return GetUserProfileDirectory();
}

u64 LoaderEnvironment::GetVolumeFreeSpace( StringPtr volume )
{
    return GetFreeDiskSpace( volume );
}

String LoaderEnvironment::GetLauncherBaseDirectory()
{
    return GetLocalAppDataDirectory();
}

MD5Digest LoaderEnvironment::ComputeLoaderDigest( StringPtr path )
{
    return ComputeFileMD5( path );
}

void LoaderEnvironment::AfterLoaderCheck( StringPtr ) {}

u32 LoaderEnvironment::GetTickCount()
{
    return Time::GetCurrentTickCount();
}

void LoaderEnvironment::BeforeUnpack() {}

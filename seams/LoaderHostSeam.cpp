#include "LoaderHostSeam.h"

#include "BuildPolicy.h"
#include "Common/Time.h"
#include "LoaderEnvironment.h"
#include "Platform/FileSystem.h"
#include "Platform/System.h"

namespace LoaderHostSeam
{
InstallEnvironment sInstallEnvironment = { &GetUserProfileDirectory, &GetFreeDiskSpace };
LoaderPolicy sPolicy = BuildPolicy::kPolicy;
u32 ( *sTickCount )() = &Time::GetCurrentTickCount;
String ( *sGetLocalAppDataDirectory )() = &GetLocalAppDataDirectory;
void ( *sAfterCheck )( StringPtr path ) = _null;
MD5Digest ( *sComputeFileMD5 )( StringPtr path ) = &ComputeFileMD5;
std::atomic<void ( * )()> sBeforeUnpack{ _null };
} // namespace LoaderHostSeam

const LoaderPolicy& GetLoaderPolicy()
{
    return LoaderHostSeam::sPolicy;
}

String LoaderEnvironment::GetProfileDirectory()
{
    return LoaderHostSeam::sInstallEnvironment.mGetUserProfileDirectory();
}

u64 LoaderEnvironment::GetVolumeFreeSpace( StringPtr volume )
{
    return LoaderHostSeam::sInstallEnvironment.mGetFreeDiskSpace( volume );
}

String LoaderEnvironment::GetLauncherBaseDirectory()
{
    return LoaderHostSeam::sGetLocalAppDataDirectory();
}

MD5Digest LoaderEnvironment::ComputeLoaderDigest( StringPtr path )
{
    return LoaderHostSeam::sComputeFileMD5( path );
}

void LoaderEnvironment::AfterLoaderCheck( StringPtr path )
{
    if( LoaderHostSeam::sAfterCheck != _null )
        LoaderHostSeam::sAfterCheck( path );
}

u32 LoaderEnvironment::GetTickCount()
{
    return LoaderHostSeam::sTickCount();
}

void LoaderEnvironment::BeforeUnpack()
{
    void ( *beforeUnpack )() = LoaderHostSeam::sBeforeUnpack.load();
    if( beforeUnpack != _null )
        beforeUnpack();
}

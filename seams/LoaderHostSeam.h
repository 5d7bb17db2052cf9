#pragma once

#include "Common/MD5.h"
#include "Common/String.h"
#include "Common/StringPtr.h"
#include "Common/Types.h"
#include "HeldCalls.h"
#include "LoaderPolicy.h"
#include "ScopedSeam.h"

#include <atomic>
#include <vector>

// What the install-folder choice asks of the machine: the shell's profile
// folder and the volumes' free space unless a test gives its own.
struct InstallEnvironment
{
    String ( *mGetUserProfileDirectory )();
    u64 ( *mGetFreeDiskSpace )( StringPtr path );
};

// The test programs' definitions of the loader host's policy and environment
// (plugin/LoaderPolicy.h, plugin/LoaderEnvironment.h), linked in place of the
// DLL's own: variables that start as the DLL's values, and that a test changes
// for its own life through the scoped overrides below.
namespace LoaderHostSeam
{
extern InstallEnvironment sInstallEnvironment;

// The settings of the build (BuildPolicy::kPolicy unless a test says otherwise).
extern LoaderPolicy sPolicy;

// The clock of the download's stall rule (Time::GetCurrentTickCount).
extern u32 ( *sTickCount )();
// Called on the unpack worker of a finished loader download before it
// unpacks, when set.
extern std::atomic<void ( * )()> sBeforeUnpack;

// The folder below which the start looks for the launcher program.
extern String ( *sGetLocalAppDataDirectory )();
// Called between the check of the loader file and its load, when set.
extern void ( *sAfterCheck )( StringPtr path );
// The digest of an unsigned loader file (ComputeFileMD5).
extern MD5Digest ( *sComputeFileMD5 )( StringPtr path );
} // namespace LoaderHostSeam

// Puts a test's own profile folder and drives in the place of the machine's
// for the life of the object.
class ScopedInstallEnvironment : public ScopedSeam<InstallEnvironment>
{
public:
    explicit ScopedInstallEnvironment( InstallEnvironment environment )
        : ScopedSeam( LoaderHostSeam::sInstallEnvironment, environment )
    {
    }
};

// The accepted publishers are exactly these names.
class ScopedAcceptedPublishers
{
public:
    explicit ScopedAcceptedPublishers( std::vector<const wchar_t*> names )
        : mNames( WithEnd( names ) ), mSeam( LoaderHostSeam::sPolicy.mAcceptedPublishers, mNames.data() )
    {
    }

private:
    static std::vector<const wchar_t*> WithEnd( std::vector<const wchar_t*> names )
    {
        names.push_back( _null );
        return names;
    }

    std::vector<const wchar_t*> mNames;
    ScopedSeam<const wchar_t* const*> mSeam;
};

// The accepted digests are exactly these (an MD5Digest is its 16 raw bytes).
class ScopedAcceptedDigests
{
public:
    explicit ScopedAcceptedDigests( const std::vector<MD5Digest>& digests )
        : mDigests( digests ),
          mSeam( LoaderHostSeam::sPolicy.mAcceptedDigests, reinterpret_cast<const u8 ( * )[16]>( mDigests.data() ) ),
          mCount( LoaderHostSeam::sPolicy.mAcceptedDigestCount, static_cast<u32>( mDigests.size() ) )
    {
    }

private:
    std::vector<MD5Digest> mDigests;
    ScopedSeam<const u8 ( * )[16]> mSeam;
    ScopedSeam<u32> mCount;
};

class ScopedSupportAddress : public ScopedSeam<const wchar_t*>
{
public:
    explicit ScopedSupportAddress( const wchar_t* address )
        : ScopedSeam( LoaderHostSeam::sPolicy.mSupportAddress, address )
    {
    }
};

// The text must outlive the object.
class ScopedBlockListUrl : public ScopedSeam<const wchar_t*>
{
public:
    explicit ScopedBlockListUrl( const wchar_t* url ) : ScopedSeam( LoaderHostSeam::sPolicy.mBlockListUrl, url ) {}
};

class ScopedLargestLoaderSize : public ScopedSeam<u32>
{
public:
    explicit ScopedLargestLoaderSize( u32 bytes ) : ScopedSeam( LoaderHostSeam::sPolicy.mLargestLoaderSize, bytes ) {}
};

// The stall rule reads its ticks from tick for the life of the object.
class ScopedTickCount : public ScopedSeam<u32 ( * )()>
{
public:
    explicit ScopedTickCount( u32 ( *tick )() ) : ScopedSeam( LoaderHostSeam::sTickCount, tick ) {}
};

class ScopedLocalAppDataDirectory : public ScopedSeam<String ( * )()>
{
public:
    explicit ScopedLocalAppDataDirectory( String ( *directory )() )
        : ScopedSeam( LoaderHostSeam::sGetLocalAppDataDirectory, directory )
    {
    }
};

// hook runs between the check of the loader file and its load.
class ScopedAfterCheck : public ScopedSeam<void ( * )( StringPtr )>
{
public:
    explicit ScopedAfterCheck( void ( *hook )( StringPtr ) ) : ScopedSeam( LoaderHostSeam::sAfterCheck, hook ) {}
};

// digest gives the start's digest of every unsigned loader file.
class ScopedLoaderFileDigest : public ScopedSeam<MD5Digest ( * )( StringPtr )>
{
public:
    explicit ScopedLoaderFileDigest( MD5Digest ( *digest )( StringPtr ) )
        : ScopedSeam( LoaderHostSeam::sComputeFileMD5, digest )
    {
    }
};

// Holds every unpack of a finished loader download at its start, ignoring
// any stop, until Release or the end of the object (see ScopedHeldCalls).
struct HeldUnpackTag;
class ScopedHeldUnpack : public ScopedHeldCalls<HeldUnpackTag>
{
public:
    ScopedHeldUnpack() : ScopedHeldCalls( LoaderHostSeam::sBeforeUnpack ) {}
};

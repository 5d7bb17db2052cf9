#pragma once

#include <vector>

#include "Common/MD5.h"
#include "Common/String.h"
#include "Common/StringPtr.h"
#include "Common/Types.h"
#include "LoaderHost.h"
#include "ScopedSeam.h"

namespace LoaderHostSeam
{
// The machine as the install-folder choice sees it: the shell's profile
// folder and the volumes' free space in the product.
extern InstallEnvironment sInstallEnvironment;

// The settings of the build (plugin/BuildSettings.h in the product).
extern const wchar_t* const* sAcceptedPublishers; // ends with a null entry
extern const u8 ( *sAcceptedDigests )[16];
extern u32 sAcceptedDigestCount;
extern const wchar_t* sSupportAddress;
extern const wchar_t* sBlockListUrl;

// The folder below which the start looks for the launcher program.
extern String ( *sGetLocalAppDataDirectory )();
// Called between the check of the loader file and its load; null in the
// product.
extern void ( *sAfterCheck )( StringPtr path );
// The digest of an unsigned loader file (ComputeFileMD5 in the product).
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
        : mNames( WithEnd( names ) ), mSeam( LoaderHostSeam::sAcceptedPublishers, mNames.data() )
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
          mSeam( LoaderHostSeam::sAcceptedDigests, reinterpret_cast<const u8 ( * )[16]>( mDigests.data() ) ),
          mCount( LoaderHostSeam::sAcceptedDigestCount, static_cast<u32>( mDigests.size() ) )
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
    explicit ScopedSupportAddress( const wchar_t* address ) : ScopedSeam( LoaderHostSeam::sSupportAddress, address ) {}
};

// The text must outlive the object.
class ScopedBlockListUrl : public ScopedSeam<const wchar_t*>
{
public:
    explicit ScopedBlockListUrl( const wchar_t* url ) : ScopedSeam( LoaderHostSeam::sBlockListUrl, url ) {}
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

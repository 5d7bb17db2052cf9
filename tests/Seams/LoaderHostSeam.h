#pragma once

#include "LoaderHost.h"
#include "ScopedSeam.h"

namespace LoaderHostSeam
{
// The machine as the install-folder choice sees it: the shell's profile
// folder and the volumes' free space in the product.
extern InstallEnvironment sInstallEnvironment;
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

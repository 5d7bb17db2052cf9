#pragma once

#include "Common/Types.h"
#include "HeldCalls.h"
#include "Platform/Windows.h"
#include "ScopedSeam.h"

#include <atomic>

// The test programs' definitions of the download service's environment
// (Platform/WebServiceEnvironment.h), linked in place of the library's own.
namespace WebServiceSeam
{
// The most bytes a download's target may hold (WebService::kLargestTarget
// unless a test says otherwise).
extern std::atomic<u32> sLargestTarget;
// Called on the worker at the start of every transfer, when set.
extern std::atomic<void ( * )()> sBeforeTransfer;
} // namespace WebServiceSeam

// Limits download targets to largestTarget bytes for the life of the object.
// Downloads that run on after it ends see the limit of the product again.
class ScopedLargestTarget : public ScopedSeam<std::atomic<u32>, u32>
{
public:
    explicit ScopedLargestTarget( u32 largestTarget ) : ScopedSeam( WebServiceSeam::sLargestTarget, largestTarget ) {}
};

// Holds every transfer that starts while it lives at its start, ignoring any
// stop, as a name lookup that never answers does, until Release or the end
// of the object (see ScopedHeldCalls).
struct SilentLookupTag;
class ScopedSilentLookup : public ScopedHeldCalls<SilentLookupTag>
{
public:
    ScopedSilentLookup() : ScopedHeldCalls( WebServiceSeam::sBeforeTransfer ) {}
};

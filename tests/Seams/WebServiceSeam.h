#pragma once

#include <atomic>

#include "Common/Types.h"
#include "ScopedSeam.h"

namespace WebServiceSeam
{
// The most bytes a download's target may hold (WebService::kLargestTarget in
// the product).
extern std::atomic<u32> sLargestTarget;
} // namespace WebServiceSeam

// Limits download targets to largestTarget bytes for the life of the object.
// Downloads that run on after it ends see the limit of the product again.
class ScopedLargestTarget : public ScopedSeam<std::atomic<u32>, u32>
{
public:
    explicit ScopedLargestTarget( u32 largestTarget ) : ScopedSeam( WebServiceSeam::sLargestTarget, largestTarget ) {}
};

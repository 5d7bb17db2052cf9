#pragma once

#include "ScopedSeam.h"

#include <atomic>
#include <cstddef>

// PlatformTests replaces the global operator new and operator new[]
// (AllocationLimit.cpp): a request above this many bytes throws
// std::bad_alloc, as the ordinary allocator does when memory runs out. The
// largest size_t, the default, refuses none.
namespace AllocationLimit
{
extern std::atomic<size_t> sLargestBlock;
} // namespace AllocationLimit

// Treats the ordinary allocator as having no block of more than largestBlock
// bytes, on every thread, for the life of the object, so that the paths that
// run out of memory can be exercised.
class ScopedAllocationLimit : public ScopedSeam<std::atomic<size_t>, size_t>
{
public:
    explicit ScopedAllocationLimit( size_t largestBlock ) : ScopedSeam( AllocationLimit::sLargestBlock, largestBlock )
    {
    }
};

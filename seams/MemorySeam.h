#pragma once

#include "Common/Types.h"
#include "ScopedSeam.h"

#include <atomic>

// The test programs' definition of the memory module's environment
// (Common/MemoryEnvironment.h), linked in place of the library's own.
namespace MemorySeam
{
// The largest block that Memory::HeapAlloc asks the heap for
// (Memory::kLargestBlock unless a test says otherwise).
extern std::atomic<u32> sHeapLimit;
} // namespace MemorySeam

// Treats the heap as having no block of more than largestBlock bytes (0
// refuses every request) for the life of the object, so that the
// out-of-memory paths can be exercised.
class ScopedHeapLimit : public ScopedSeam<std::atomic<u32>, u32>
{
public:
    explicit ScopedHeapLimit( u32 largestBlock ) : ScopedSeam( MemorySeam::sHeapLimit, largestBlock ) {}
};

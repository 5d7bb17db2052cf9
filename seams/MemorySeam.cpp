#include "MemorySeam.h"

#include "Common/Memory.h"
#include "Common/MemoryEnvironment.h"

namespace MemorySeam
{
std::atomic<u32> sHeapLimit{ Memory::kLargestBlock };
} // namespace MemorySeam

u32 MemoryEnvironment::GetHeapLimit()
{
    return MemorySeam::sHeapLimit.load( std::memory_order_relaxed );
}

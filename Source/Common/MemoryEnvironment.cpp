#include "Common/MemoryEnvironment.h"

#include "Common/Memory.h"

u32 MemoryEnvironment::GetHeapLimit()
{
    return Memory::kLargestBlock;
}

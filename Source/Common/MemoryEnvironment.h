#pragma once

#include "Common/Types.h"

// What the memory module asks of its surroundings. The library's own
// definition (MemoryEnvironment.cpp, the only one a shipped binary holds) is
// the constant below; a test program links a definition of its own in its
// place (seams/MemorySeam.cpp), so that no switch of a test lives in the
// product.
namespace MemoryEnvironment
{
// The largest block Memory::HeapAlloc asks the heap for (Memory::kLargestBlock).
u32 GetHeapLimit();
} // namespace MemoryEnvironment

#pragma once

#include "Common/Types.h"

// What the download service asks of its surroundings. The library's own
// definitions (WebServiceEnvironment.cpp, the only ones a shipped binary
// holds) are those below; a test program links definitions of its own in
// their place (seams/WebServiceSeam.cpp).
namespace WebServiceEnvironment
{
// The most bytes any download's target may hold (WebService::kLargestTarget).
u32 GetLargestTarget();
// Called on the worker at the start of every transfer; does nothing.
void BeforeTransfer();
} // namespace WebServiceEnvironment

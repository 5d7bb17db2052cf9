#include "Platform/WebServiceEnvironment.h"

#include "Platform/WebService.h"

u32 WebServiceEnvironment::GetLargestTarget()
{
    return WebService::kLargestTarget;
}

void WebServiceEnvironment::BeforeTransfer() {}

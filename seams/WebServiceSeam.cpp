#include "WebServiceSeam.h"

#include "Platform/WebService.h"
#include "Platform/WebServiceEnvironment.h"

namespace WebServiceSeam
{
std::atomic<u32> sLargestTarget{ WebService::kLargestTarget };
std::atomic<void ( * )()> sBeforeTransfer{ _null };
} // namespace WebServiceSeam

u32 WebServiceEnvironment::GetLargestTarget()
{
    return WebServiceSeam::sLargestTarget.load();
}

void WebServiceEnvironment::BeforeTransfer()
{
    void ( *beforeTransfer )() = WebServiceSeam::sBeforeTransfer.load();
    if( beforeTransfer != _null )
        beforeTransfer();
}

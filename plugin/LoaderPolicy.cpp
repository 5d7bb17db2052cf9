#include "LoaderPolicy.h"

#include "BuildPolicy.h"

const LoaderPolicy& GetLoaderPolicy()
{
    return BuildPolicy::kPolicy;
}

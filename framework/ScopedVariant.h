#pragma once

#include "Platform/Windows.h"

#include <oleauto.h>

// A VARIANT that is cleared (VariantClear) when it goes out of scope.
class ScopedVariant
{
public:
    ScopedVariant() { VariantInit( &mValue ); }
    ~ScopedVariant() { VariantClear( &mValue ); }
    ScopedVariant( const ScopedVariant& ) = delete;
    ScopedVariant& operator=( const ScopedVariant& ) = delete;

    VARIANT* Get() { return &mValue; }
    const VARIANT* Get() const { return &mValue; }
    // Clears what is held and gives the empty VARIANT for an out-parameter.
    VARIANT* Receive()
    {
        VariantClear( &mValue );
        return &mValue;
    }

private:
    VARIANT mValue;
};

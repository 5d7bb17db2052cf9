#pragma once

#include "Platform/Windows.h"

#include <oleauto.h>

// An EXCEPINFO for an out-parameter (IDispatch::Invoke, script parsing,
// IActiveScriptError): starts empty and frees the texts that the callee put
// into it when it goes out of scope.
class ScopedExcepInfo
{
public:
    ScopedExcepInfo() : mValue() {}
    ~ScopedExcepInfo()
    {
        SysFreeString( mValue.bstrSource );
        SysFreeString( mValue.bstrDescription );
        SysFreeString( mValue.bstrHelpFile );
    }
    ScopedExcepInfo( const ScopedExcepInfo& ) = delete;
    ScopedExcepInfo& operator=( const ScopedExcepInfo& ) = delete;

    EXCEPINFO* Get() { return &mValue; }
    const EXCEPINFO* Get() const { return &mValue; }

private:
    EXCEPINFO mValue;
};

// The IDispatch of a page host object that offers script nothing of its own
// (the browser, the document): no type information, no names, no member to
// invoke. An object derives from MemberlessDispatch<its interfaces...>
// instead of ComObject and writes FindInterface and its own interfaces'
// methods; one with members overrides GetIDsOfNames and Invoke.
#pragma once

#include "ComObject.h"

#include <oaidl.h>

template <typename... Interfaces>
class MemberlessDispatch : public ComObject<Interfaces...>
{
public:
    STDMETHODIMP GetTypeInfoCount( UINT* count ) override
    {
        if( count == _null )
            return E_POINTER;
        *count = 0;
        return S_OK;
    }

    STDMETHODIMP GetTypeInfo( UINT, LCID, ITypeInfo** typeInfo ) override
    {
        if( typeInfo != _null )
            *typeInfo = _null;
        return E_NOTIMPL;
    }

    STDMETHODIMP GetIDsOfNames( REFIID, LPOLESTR*, UINT count, LCID, DISPID* ids ) override
    {
        for( UINT i = 0; ids != _null && i < count; ++i )
            ids[i] = DISPID_UNKNOWN;
        return DISP_E_UNKNOWNNAME;
    }

    STDMETHODIMP Invoke( DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT* ) override
    {
        return DISP_E_MEMBERNOTFOUND;
    }
};

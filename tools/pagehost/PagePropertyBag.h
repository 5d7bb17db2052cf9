// The property bag of one page: the <param> names and values of its
// <object>, as texts. Read matches names without regard to case (as a
// browser does) and converts the text to the type the caller asks for;
// an absent name answers E_INVALIDARG. Write replaces or adds a value.
// Created with one reference held by its creator. Window thread only.
#pragma once

#include "ComObject.h"

#include <ocidl.h>

#include <string>
#include <utility>
#include <vector>

class PagePropertyBag final : public ComObject<IPropertyBag>
{
public:
    explicit PagePropertyBag( std::vector<std::pair<std::wstring, std::wstring>> values );

    STDMETHOD( Read )( LPCOLESTR name, VARIANT* value, IErrorLog* errorLog ) override;
    STDMETHOD( Write )( LPCOLESTR name, VARIANT* value ) override;

    // The value stored under name, or null.
    const std::wstring* Find( LPCOLESTR name ) const;

private:
    ~PagePropertyBag() override = default;
    void* FindInterface( REFIID iid ) override;
    // The work of Write.
    HRESULT Store( LPCOLESTR name, VARIANT& value );

    std::vector<std::pair<std::wstring, std::wstring>> mValues;
};

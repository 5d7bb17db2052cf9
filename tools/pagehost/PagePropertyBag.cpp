/*
 * Holds the parameters as text and converts at the edge: Read turns text into the type named in
 * the caller's VARIANT, Write turns a value into text. Both scan the same list in order and ignore
 * case.
 */
#include "PagePropertyBag.h"

#include "framework/ExceptionBarrier.h"
#include "framework/ScopedVariant.h"

PagePropertyBag::PagePropertyBag( std::vector<std::pair<std::wstring, std::wstring>> values )
    : mValues( std::move( values ) )
{
}

void* PagePropertyBag::FindInterface( REFIID iid )
{
    if( IsEqualIID( iid, IID_IUnknown ) || IsEqualIID( iid, IID_IPropertyBag ) )
        return static_cast<IPropertyBag*>( this );
    return _null;
}

// With duplicate names the first entry wins. The pointer leads into mValues, so a later Write may
// change the text or make the pointer invalid.
const std::wstring* PagePropertyBag::Find( LPCOLESTR name ) const
{
    for( const auto& value : mValues )
        if( _wcsicmp( value.first.c_str(), name ) == 0 )
            return &value.second;
    return _null;
}

STDMETHODIMP PagePropertyBag::Read( LPCOLESTR name, VARIANT* value, IErrorLog* )
{
    if( name == _null || value == _null )
        return E_POINTER;
    const std::wstring* text = Find( name );
    if( text == _null )
        return E_INVALIDARG;
    // Read before VariantClear, which sets the type to VT_EMPTY. A caller that passes VT_I4 for
    // the text "42" gets the number 42.
    VARTYPE wanted = value->vt;
    VariantClear( value );
    value->vt = VT_BSTR;
    value->bstrVal = SysAllocStringLen( text->data(), static_cast<UINT>( text->size() ) );
    if( value->bstrVal == _null )
    {
        value->vt = VT_EMPTY;
        return E_OUTOFMEMORY;
    }
    if( wanted != VT_EMPTY && wanted != VT_BSTR )
    {
        HRESULT result = VariantChangeType( value, value, 0, wanted );
        if( FAILED( result ) )
        {
            // Frees the text still held after the failed conversion; the caller gets VT_EMPTY.
            VariantClear( value );
            return result;
        }
    }
    return S_OK;
}

STDMETHODIMP PagePropertyBag::Write( LPCOLESTR name, VARIANT* value )
{
    if( name == _null || value == _null )
        return E_POINTER;
    // Store allocates strings and may throw, and an exception must not cross a COM call.
    return ExceptionBarrier( [&] { return Store( name, *value ); } );
}

HRESULT PagePropertyBag::Store( LPCOLESTR name, VARIANT& value )
{
    ScopedVariant text;
    HRESULT result = VariantChangeType( text.Get(), &value, 0, VT_BSTR );
    if( FAILED( result ) )
        return result;
    BSTR chars = text.Get()->bstrVal;
    // A null BSTR is an empty string. The explicit length keeps embedded null characters.
    std::wstring stored( chars ? chars : L"", chars ? SysStringLen( chars ) : 0 );
    for( auto& entry : mValues )
    {
        if( _wcsicmp( entry.first.c_str(), name ) == 0 )
        {
            // The entry keeps the spelling of its name.
            entry.second = stored;
            return S_OK;
        }
    }
    mValues.emplace_back( name, stored );
    return S_OK;
}

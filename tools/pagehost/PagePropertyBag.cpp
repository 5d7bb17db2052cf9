#include "PagePropertyBag.h"

#include <oleauto.h>

PagePropertyBag::PagePropertyBag( std::vector<std::pair<std::wstring, std::wstring>> values )
    : mReferences( 1 ), mValues( std::move( values ) )
{
}

STDMETHODIMP PagePropertyBag::QueryInterface( REFIID iid, void** object )
{
    if( object == nullptr )
        return E_POINTER;
    if( IsEqualIID( iid, IID_IUnknown ) || IsEqualIID( iid, IID_IPropertyBag ) )
    {
        *object = static_cast<IPropertyBag*>( this );
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

STDMETHODIMP_( ULONG ) PagePropertyBag::AddRef()
{
    return ++mReferences;
}

STDMETHODIMP_( ULONG ) PagePropertyBag::Release()
{
    ULONG count = --mReferences;
    if( count == 0 )
        delete this;
    return count;
}

const std::wstring* PagePropertyBag::Find( LPCOLESTR name ) const
{
    for( const auto& value : mValues )
    {
        if( _wcsicmp( value.first.c_str(), name ) == 0 )
            return &value.second;
    }
    return nullptr;
}

STDMETHODIMP PagePropertyBag::Read( LPCOLESTR name, VARIANT* value, IErrorLog* errorLog )
{
    (void)errorLog;
    if( name == nullptr || value == nullptr )
        return E_POINTER;
    const std::wstring* text = Find( name );
    if( text == nullptr )
        return E_INVALIDARG;
    VARTYPE wanted = value->vt;
    VariantClear( value );
    value->vt = VT_BSTR;
    value->bstrVal = SysAllocStringLen( text->data(), static_cast<UINT>( text->size() ) );
    if( value->bstrVal == nullptr )
    {
        value->vt = VT_EMPTY;
        return E_OUTOFMEMORY;
    }
    if( wanted != VT_EMPTY && wanted != VT_BSTR )
    {
        HRESULT result = VariantChangeType( value, value, 0, wanted );
        if( FAILED( result ) )
        {
            VariantClear( value );
            return result;
        }
    }
    return S_OK;
}

STDMETHODIMP PagePropertyBag::Write( LPCOLESTR name, VARIANT* value )
{
    if( name == nullptr || value == nullptr )
        return E_POINTER;
    VARIANT text;
    VariantInit( &text );
    HRESULT result = VariantChangeType( &text, value, 0, VT_BSTR );
    if( FAILED( result ) )
        return result;
    std::wstring stored( text.bstrVal ? text.bstrVal : L"", text.bstrVal ? SysStringLen( text.bstrVal ) : 0 );
    VariantClear( &text );
    for( auto& entry : mValues )
    {
        if( _wcsicmp( entry.first.c_str(), name ) == 0 )
        {
            entry.second = stored;
            return S_OK;
        }
    }
    mValues.emplace_back( name, stored );
    return S_OK;
}

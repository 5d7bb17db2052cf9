#include "framework/CPropExchange.h"

#include <oleauto.h>

#include <cstring>

namespace
{
const char kStreamMagic[4] = { 'C', 'F', 'P', 'X' };
// A stored text or name longer than this is taken for a damaged block.
const ULONG kMaxStoredChars = 0x100000;
const ULONG kMaxStoredProperties = 0x10000;

HRESULT ReadExact( IStream* stream, void* data, ULONG size )
{
    ULONG read = 0;
    HRESULT result = stream->Read( data, size, &read );
    if( FAILED( result ) )
        return result;
    return read == size ? S_OK : STG_E_READFAULT;
}

HRESULT WriteExact( IStream* stream, const void* data, ULONG size )
{
    ULONG written = 0;
    HRESULT result = stream->Write( data, size, &written );
    if( FAILED( result ) )
        return result;
    return written == size ? S_OK : STG_E_WRITEFAULT;
}

HRESULT ReadText( IStream* stream, std::wstring& text )
{
    ULONG length = 0;
    HRESULT result = ReadExact( stream, &length, sizeof length );
    if( FAILED( result ) )
        return result;
    if( length > kMaxStoredChars )
        return STG_E_READFAULT;
    text.assign( length, L'\0' );
    return length ? ReadExact( stream, &text[0], length * sizeof( wchar_t ) ) : S_OK;
}

HRESULT WriteText( IStream* stream, const std::wstring& text )
{
    ULONG length = static_cast<ULONG>( text.size() );
    HRESULT result = WriteExact( stream, &length, sizeof length );
    if( SUCCEEDED( result ) && length )
        result = WriteExact( stream, text.data(), length * sizeof( wchar_t ) );
    return result;
}
} // namespace

CPropExchange::CPropExchange( IPropertyBag* bag, BOOL loading )
    : mKind( Kind::PropertyBag ), m_bLoading( loading ), m_dwVersion( 0 ), mBag( bag ), mStream( nullptr ),
      mStatus( bag ? S_OK : E_POINTER )
{
}

CPropExchange::CPropExchange( IStream* stream, BOOL loading )
    : mKind( Kind::Stream ), m_bLoading( loading ), m_dwVersion( 0 ), mBag( nullptr ), mStream( stream ),
      mStatus( stream ? S_OK : E_POINTER )
{
    if( loading && stream )
    {
        mStatus = ReadStream();
        if( FAILED( mStatus ) )
            mProperties.clear();
    }
}

CPropExchange::CPropExchange()
    : mKind( Kind::Reset ), m_bLoading( TRUE ), m_dwVersion( 0 ), mBag( nullptr ), mStream( nullptr ), mStatus( S_OK )
{
}

HRESULT CPropExchange::ReadStream()
{
    try
    {
        char magic[4];
        HRESULT result = ReadExact( mStream, magic, sizeof magic );
        if( FAILED( result ) )
            return result;
        if( memcmp( magic, kStreamMagic, sizeof magic ) != 0 )
            return STG_E_READFAULT;
        ULONG count = 0;
        result = ReadExact( mStream, &count, sizeof count );
        if( FAILED( result ) )
            return result;
        if( count > kMaxStoredProperties )
            return STG_E_READFAULT;
        for( ULONG index = 0; index < count; ++index )
        {
            Property property = { std::wstring(), VT_EMPTY, 0, std::wstring() };
            result = ReadText( mStream, property.mName );
            if( SUCCEEDED( result ) )
                result = ReadExact( mStream, &property.mType, sizeof property.mType );
            if( FAILED( result ) )
                return result;
            if( property.mType == VT_I4 )
            {
                INT32 value = 0;
                result = ReadExact( mStream, &value, sizeof value );
                property.mLong = value;
            }
            else if( property.mType == VT_BSTR )
                result = ReadText( mStream, property.mText );
            else
                return STG_E_READFAULT;
            if( FAILED( result ) )
                return result;
            mProperties.push_back( property );
        }
        return S_OK;
    }
    catch( const std::bad_alloc& )
    {
        return E_OUTOFMEMORY;
    }
}

HRESULT CPropExchange::Finish()
{
    if( mKind != Kind::Stream || m_bLoading || FAILED( mStatus ) )
        return mStatus;
    ULONG count = static_cast<ULONG>( mProperties.size() );
    HRESULT result = WriteExact( mStream, kStreamMagic, sizeof kStreamMagic );
    if( SUCCEEDED( result ) )
        result = WriteExact( mStream, &count, sizeof count );
    for( const Property& property : mProperties )
    {
        if( SUCCEEDED( result ) )
            result = WriteText( mStream, property.mName );
        if( SUCCEEDED( result ) )
            result = WriteExact( mStream, &property.mType, sizeof property.mType );
        if( SUCCEEDED( result ) )
        {
            if( property.mType == VT_I4 )
            {
                INT32 value = static_cast<INT32>( property.mLong );
                result = WriteExact( mStream, &value, sizeof value );
            }
            else
                result = WriteText( mStream, property.mText );
        }
    }
    mStatus = result;
    return result;
}

const CPropExchange::Property* CPropExchange::FindProperty( LPCWSTR name ) const
{
    for( const Property& property : mProperties )
    {
        if( property.mName == name )
            return &property;
    }
    return nullptr;
}

BOOL CPropExchange::ExchangeVersion( DWORD& versionLoaded, DWORD versionDefault, BOOL convert )
{
    (void)convert;
    long version = static_cast<long>( versionDefault );
    if( m_bLoading )
    {
        if( mKind == Kind::Reset || !ExchangeLong( L"_Version", version ) )
            version = static_cast<long>( versionDefault );
    }
    else
        ExchangeLong( L"_Version", version );
    versionLoaded = static_cast<DWORD>( version );
    m_dwVersion = versionLoaded;
    return TRUE;
}

BOOL CPropExchange::ReadFromBag( LPCWSTR name, VARTYPE type, VARIANT& variant )
{
    VariantInit( &variant );
    variant.vt = type;
    variant.bstrVal = nullptr;
    if( FAILED( mBag->Read( name, &variant, nullptr ) ) )
    {
        VariantClear( &variant );
        return FALSE;
    }
    // A bag may answer in a type of its own choosing.
    if( variant.vt == type || SUCCEEDED( VariantChangeType( &variant, &variant, 0, type ) ) )
        return TRUE;
    VariantClear( &variant );
    return FALSE;
}

BOOL CPropExchange::ExchangeText( LPCWSTR name, std::wstring& value )
{
    try
    {
        switch( mKind )
        {
            case Kind::Reset:
                return FALSE;
            case Kind::Stream:
                if( m_bLoading )
                {
                    const Property* property = FindProperty( name );
                    if( property == nullptr || property->mType != VT_BSTR )
                        return FALSE;
                    value = property->mText;
                    return TRUE;
                }
                mProperties.push_back( { name, VT_BSTR, 0, value } );
                return TRUE;
            case Kind::PropertyBag:
                break;
        }
        if( mBag == nullptr )
            return FALSE;
        VARIANT variant;
        if( m_bLoading )
        {
            if( !ReadFromBag( name, VT_BSTR, variant ) )
                return FALSE;
            value.assign( variant.bstrVal ? variant.bstrVal : L"",
                          variant.bstrVal ? SysStringLen( variant.bstrVal ) : 0 );
            VariantClear( &variant );
            return TRUE;
        }
        VariantInit( &variant );
        variant.vt = VT_BSTR;
        variant.bstrVal = SysAllocStringLen( value.data(), static_cast<UINT>( value.size() ) );
        if( variant.bstrVal == nullptr )
            return FALSE;
        HRESULT result = mBag->Write( name, &variant );
        VariantClear( &variant );
        return SUCCEEDED( result );
    }
    catch( const std::bad_alloc& )
    {
        mStatus = E_OUTOFMEMORY;
        return FALSE;
    }
}

BOOL CPropExchange::ExchangeLong( LPCWSTR name, long& value )
{
    try
    {
        switch( mKind )
        {
            case Kind::Reset:
                return FALSE;
            case Kind::Stream:
                if( m_bLoading )
                {
                    const Property* property = FindProperty( name );
                    if( property == nullptr || property->mType != VT_I4 )
                        return FALSE;
                    value = property->mLong;
                    return TRUE;
                }
                mProperties.push_back( { name, VT_I4, value, std::wstring() } );
                return TRUE;
            case Kind::PropertyBag:
                break;
        }
        if( mBag == nullptr )
            return FALSE;
        VARIANT variant;
        if( m_bLoading )
        {
            if( !ReadFromBag( name, VT_I4, variant ) )
                return FALSE;
            value = variant.lVal;
            VariantClear( &variant );
            return TRUE;
        }
        VariantInit( &variant );
        variant.vt = VT_I4;
        variant.lVal = value;
        return SUCCEEDED( mBag->Write( name, &variant ) );
    }
    catch( const std::bad_alloc& )
    {
        mStatus = E_OUTOFMEMORY;
        return FALSE;
    }
}

BOOL PX_String( CPropExchange* pPX, LPCWSTR pszPropName, std::wstring& value )
{
    return pPX && pszPropName && pPX->ExchangeText( pszPropName, value );
}

BOOL PX_Long( CPropExchange* pPX, LPCWSTR pszPropName, long& value )
{
    return pPX && pszPropName && pPX->ExchangeLong( pszPropName, value );
}

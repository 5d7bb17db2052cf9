#include "framework/CPropExchange.h"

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
    : mKind( Kind::PropertyBag ), mLoading( loading ), mVersion( 0 ), mBag( bag ), mStream( _null ),
      mStatus( bag ? S_OK : E_POINTER )
{
}

CPropExchange::CPropExchange( IStream* stream, BOOL loading )
    : mKind( Kind::Stream ), mLoading( loading ), mVersion( 0 ), mBag( _null ), mStream( stream ),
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
    : mKind( Kind::Reset ), mLoading( TRUE ), mVersion( 0 ), mBag( _null ), mStream( _null ), mStatus( S_OK )
{
}

HRESULT CPropExchange::ReadStream()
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

HRESULT CPropExchange::Finish()
{
    if( mKind != Kind::Stream || mLoading || FAILED( mStatus ) )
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

const CPropExchange::Property* CPropExchange::FindProperty( const std::wstring& name ) const
{
    for( const Property& property : mProperties )
        if( property.mName == name )
            return &property;
    return _null;
}

BOOL CPropExchange::ExchangeVersion( DWORD& versionLoaded, DWORD versionDefault, BOOL )
{
    long version = static_cast<long>( versionDefault );
    if( mLoading )
    {
        if( mKind == Kind::Reset || !ExchangeLong( L"_Version", version ) )
            version = static_cast<long>( versionDefault );
    }
    else
        ExchangeLong( L"_Version", version );
    versionLoaded = static_cast<DWORD>( version );
    mVersion = versionLoaded;
    return TRUE;
}

BOOL CPropExchange::ReadFromBag( LPCWSTR name, VARTYPE type, ScopedVariant& variant )
{
    VARIANT* value = variant.Receive();
    value->vt = type;
    value->bstrVal = _null;
    if( FAILED( mBag->Read( name, value, _null ) ) )
        return FALSE;
    // A bag may answer in a type of its own choosing.
    return value->vt == type || SUCCEEDED( VariantChangeType( value, value, 0, type ) );
}

BOOL CPropExchange::ExchangeWithBag( Property& property )
{
    if( mBag == _null )
        return FALSE;
    ScopedVariant variant;
    VARIANT* value = variant.Get();
    if( mLoading )
    {
        if( !ReadFromBag( property.mName.c_str(), property.mType, variant ) )
            return FALSE;
        if( property.mType == VT_I4 )
            property.mLong = value->lVal;
        else
            property.mText.assign( value->bstrVal ? value->bstrVal : L"",
                                   value->bstrVal ? SysStringLen( value->bstrVal ) : 0 );
        return TRUE;
    }
    value->vt = property.mType;
    if( property.mType == VT_I4 )
        value->lVal = property.mLong;
    else
    {
        value->bstrVal = SysAllocStringLen( property.mText.data(), static_cast<UINT>( property.mText.size() ) );
        if( value->bstrVal == _null )
            return FALSE;
    }
    return SUCCEEDED( mBag->Write( property.mName.c_str(), value ) );
}

BOOL CPropExchange::Exchange( Property& property )
{
    switch( mKind )
    {
        case Kind::Reset:
            return FALSE;
        case Kind::Stream:
            if( mLoading )
            {
                const Property* stored = FindProperty( property.mName );
                if( stored == _null || stored->mType != property.mType )
                    return FALSE;
                property = *stored;
                return TRUE;
            }
            mProperties.push_back( property );
            return TRUE;
        case Kind::PropertyBag:
            break;
    }
    return ExchangeWithBag( property );
}

BOOL CPropExchange::ExchangeValue( LPCWSTR name, VARTYPE type, long& number, std::wstring& text )
{
    Property property = { name, type, number, text };
    if( !Exchange( property ) )
        return FALSE;
    number = property.mLong;
    text.swap( property.mText );
    return TRUE;
}

BOOL CPropExchange::ExchangeText( LPCWSTR name, std::wstring& value )
{
    long unused = 0;
    return ExchangeValue( name, VT_BSTR, unused, value );
}

BOOL CPropExchange::ExchangeLong( LPCWSTR name, long& value )
{
    std::wstring unused;
    return ExchangeValue( name, VT_I4, value, unused );
}

BOOL PX_String( CPropExchange* pPX, LPCWSTR pszPropName, std::wstring& value )
{
    return pPX && pszPropName && pPX->ExchangeText( pszPropName, value );
}

BOOL PX_Long( CPropExchange* pPX, LPCWSTR pszPropName, long& value )
{
    return pPX && pszPropName && pPX->ExchangeLong( pszPropName, value );
}

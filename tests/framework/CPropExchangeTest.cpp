#include "FrameworkFixture.h"

#include "PagePropertyBag.h"

#include <ocidl.h>

namespace
{
typedef std::vector<std::pair<std::wstring, std::wstring>> Params;

class CPropExchangeTest : public FrameworkFixture
{
protected:
    // Loads a new control from params; the caller releases it.
    IPersistPropertyBag* LoadFrom( const Params& params, HRESULT expected = S_OK )
    {
        IPersistPropertyBag* control = Create<IPersistPropertyBag>( IID_IPersistPropertyBag );
        PagePropertyBag* bag = new PagePropertyBag( params );
        EXPECT_EQ( expected, control->Load( bag, _null ) );
        EXPECT_EQ( 1u, bag->GetReferenceCount() );
        bag->Release();
        return control;
    }
};

TEST_F( CPropExchangeTest, LoadsPropertiesFromTheBag )
{
    struct Case
    {
        Params params;
        std::wstring text;
        long count;
    };
    const Case cases[] = {
        { { { L"text", L"hello" }, { L"count", L"42" } }, L"hello", 42 },
        { {}, L"", 0 },
        { { { L"COUNT", L"-7" } }, L"", -7 },
        // A value that is not a number leaves the property as it was.
        { { { L"count", L"many" }, { L"text", L"" } }, L"", 0 },
        { { { L"text", L"a&b \u00fc\u4e2d" } }, L"a&b \u00fc\u4e2d", 0 },
    };
    for( const Case& c : cases )
    {
        IPersistPropertyBag* control = LoadFrom( c.params );
        EXPECT_EQ( c.text, std::wstring( State()->mText ) );
        EXPECT_EQ( c.count, State()->mCount );
        EXPECT_EQ( 0u, control->Release() );
    }
}

TEST_F( CPropExchangeTest, SavesPropertiesIntoTheBag )
{
    IPersistPropertyBag* control = LoadFrom( { { L"text", L"kept" }, { L"count", L"5" } } );
    PagePropertyBag* bag = new PagePropertyBag( {} );
    EXPECT_EQ( S_OK, control->Save( bag, TRUE, TRUE ) );
    struct Case
    {
        const wchar_t* name;
        const wchar_t* value;
    };
    const Case cases[] = { { L"text", L"kept" }, { L"count", L"5" }, { L"_Version", L"65536" } };
    for( const Case& c : cases )
    {
        const std::wstring* value = bag->Find( c.name );
        ASSERT_NE( _null, value ) << c.name;
        EXPECT_EQ( c.value, *value );
    }
    EXPECT_NE( _null, bag->Find( L"_ExtentX" ) );
    EXPECT_EQ( 1u, bag->GetReferenceCount() );
    bag->Release();
    EXPECT_EQ( 0u, control->Release() );
}

TEST_F( CPropExchangeTest, StreamRoundTripRestoresEveryProperty )
{
    IPersistPropertyBag* source = LoadFrom( { { L"text", L"round \u00fc trip" }, { L"count", L"-123456" } } );
    IPersistStreamInit* saver = _null;
    ASSERT_EQ( S_OK, source->QueryInterface( IID_IPersistStreamInit, reinterpret_cast<void**>( &saver ) ) );
    IStream* stream = _null;
    ASSERT_EQ( S_OK, CreateStreamOnHGlobal( _null, TRUE, &stream ) );
    EXPECT_EQ( S_OK, saver->Save( stream, TRUE ) );
    saver->Release();
    EXPECT_EQ( 0u, source->Release() );

    LARGE_INTEGER start = {};
    stream->Seek( start, STREAM_SEEK_SET, _null );
    IPersistStreamInit* loader = Create<IPersistStreamInit>( IID_IPersistStreamInit );
    State()->mText[0] = 0;
    State()->mCount = 0;
    EXPECT_EQ( S_OK, loader->Load( stream ) );
    EXPECT_EQ( std::wstring( L"round \u00fc trip" ), std::wstring( State()->mText ) );
    EXPECT_EQ( -123456, State()->mCount );
    EXPECT_EQ( S_FALSE, loader->IsDirty() );
    EXPECT_EQ( 0u, loader->Release() );
    EXPECT_EQ( 0u, stream->Release() );
}

TEST_F( CPropExchangeTest, DamagedStreamsAreRefusedBeforeTheControlSeesThem )
{
    struct Case
    {
        const char* bytes;
        ULONG size;
    };
    // A foreign block, a count with nothing behind it, a name running past the end.
    const Case cases[] = { { "XXXX\1\0\0\0", 8 }, { "CFPX\2\0\0\0", 8 }, { "CFPX\1\0\0\0\xff\0\0\0a\0", 14 } };
    for( const Case& c : cases )
    {
        IStream* stream = _null;
        ASSERT_EQ( S_OK, CreateStreamOnHGlobal( _null, TRUE, &stream ) );
        stream->Write( c.bytes, c.size, _null );
        LARGE_INTEGER start = {};
        stream->Seek( start, STREAM_SEEK_SET, _null );
        IPersistStreamInit* loader = Create<IPersistStreamInit>( IID_IPersistStreamInit );
        LONG exchanges = State()->mExchangeCalls;
        EXPECT_TRUE( FAILED( loader->Load( stream ) ) );
        EXPECT_EQ( exchanges, State()->mExchangeCalls );
        EXPECT_EQ( 0u, loader->Release() );
        stream->Release();
    }
}

TEST_F( CPropExchangeTest, InitNewExchangesWithoutLoadingAnything )
{
    IPersistStreamInit* control = Create<IPersistStreamInit>( IID_IPersistStreamInit );
    LONG exchanges = State()->mExchangeCalls;
    EXPECT_EQ( S_OK, control->InitNew() );
    EXPECT_EQ( exchanges + 1, State()->mExchangeCalls );
    EXPECT_EQ( std::wstring(), std::wstring( State()->mText ) );
    EXPECT_EQ( 0, State()->mCount );
    EXPECT_EQ( 0u, control->Release() );
}
} // namespace

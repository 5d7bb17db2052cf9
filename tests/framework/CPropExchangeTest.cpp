/*
 * Tests how the control's properties travel to and from a property bag and a stream, on success
 * and on failure. The helpers build a source, load a new control from it and check the reference
 * counts; the values a control ended up with are read from the DLL's shared record, which
 * DoPropExchange fills. The stream tests cover the round trip, the exact bytes of the stored block
 * and the refusal of damaged blocks.
 */
#include "FrameworkFixture.h"
#include "PagePropertyBag.h"

#include <ocidl.h>

namespace
{
// Property names with their values, both as text; a number is given as text too, such as "42".
typedef std::vector<std::pair<std::wstring, std::wstring>> Params;

class CPropExchangeTest : public FrameworkFixture
{
protected:
    // Loads a new control from params.
    ComPtr<IPersistPropertyBag> LoadFrom( const Params& params, HRESULT expected = S_OK )
    {
        ComPtr<IPersistPropertyBag> control = Create<IPersistPropertyBag>( IID_IPersistPropertyBag );
        ComPtr<PagePropertyBag> bag;
        // Attach takes over the reference that comes with new, so the count of 1 after Load proves
        // that the control kept no reference to the bag.
        bag.Attach( new PagePropertyBag( params ) );
        EXPECT_EQ( control->Load( bag.Get(), _null ), expected );
        EXPECT_EQ( bag->GetReferenceCount(), 1u );
        return control;
    }

    // A new stream holding bytes, read from the start.
    static ComPtr<IStream> StreamOf( const std::string& bytes )
    {
        ComPtr<IStream> stream;
        // The null handle makes the stream allocate its own memory, and TRUE lets it free that
        // memory on its last release.
        EXPECT_EQ( CreateStreamOnHGlobal( _null, TRUE, stream.Receive() ), S_OK );
        if( stream )
        {
            stream->Write( bytes.data(), static_cast<ULONG>( bytes.size() ), _null );
            Rewind( stream );
        }
        return stream;
    }

    static void Rewind( const ComPtr<IStream>& stream )
    {
        // Writing leaves the position behind the last byte, so a Load without this step would find
        // nothing to read.
        LARGE_INTEGER start = {};
        stream->Seek( start, STREAM_SEEK_SET, _null );
    }

    // What a control loaded from params saves into a stream, read from the start.
    ComPtr<IStream> SavedStream( const Params& params )
    {
        ComPtr<IStream> stream = StreamOf( std::string() );
        ComPtr<IPersistPropertyBag> source = LoadFrom( params );
        ComPtr<IPersistStreamInit> saver;
        EXPECT_EQ( source.As( IID_IPersistStreamInit, &saver ), S_OK );
        if( saver && stream )
        {
            EXPECT_EQ( saver->Save( stream.Get(), TRUE ), S_OK );
            Rewind( stream );
        }
        // saver is a second reference to the same control, so it has to go first; otherwise the
        // count below would be 1 and not 0.
        saver.Reset();
        EXPECT_EQ( ReleaseHeld( source ), 0u );
        return stream;
    }

    // A new control, with the record of the last exchange cleared.
    ComPtr<IPersistStreamInit> NewLoader()
    {
        // The record belongs to the DLL and not to a control, so it still holds what the previous
        // one exchanged. Without the reset, a Load that did nothing could pass with the old
        // values.
        State()->mText[0] = 0;
        State()->mCount = 0;
        return Create<IPersistStreamInit>( IID_IPersistStreamInit );
    }

    // Everything the stream holds.
    static std::string Contents( const ComPtr<IStream>& stream )
    {
        LARGE_INTEGER none = {};
        ULARGE_INTEGER size = {};
        // Moving by 0 from the end yields the stream's size as the new position.
        stream->Seek( none, STREAM_SEEK_END, &size );
        Rewind( stream );
        std::string bytes( static_cast<size_t>( size.QuadPart ), '\0' );
        ULONG read = 0;
        if( !bytes.empty() )
            stream->Read( &bytes[0], static_cast<ULONG>( bytes.size() ), &read );
        // Cut to what was really read, so a short read shows up as a shorter string and not as
        // trailing zeros.
        bytes.resize( read );
        return bytes;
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
    // Every case gets a new control, so a property that the bag lacks shows its starting value,
    // empty text or 0. The third case expects names to match regardless of case: COUNT with "-7"
    // sets count to -7.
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
        ComPtr<IPersistPropertyBag> control = LoadFrom( c.params );
        EXPECT_EQ( c.text, std::wstring( State()->mText ) );
        EXPECT_EQ( c.count, State()->mCount );
        EXPECT_EQ( ReleaseHeld( control ), 0u );
    }
}

TEST_F( CPropExchangeTest, AnExceptionInTheControlsExchangeFailsTheLoad )
{
    struct Case
    {
        TestThrow thrown;
        HRESULT expected;
    };
    // A std::bad_alloc must come out as E_OUTOFMEMORY, the std::runtime_error of the other case as
    // E_FAIL.
    const Case cases[] = { { TestThrow::OutOfMemory, E_OUTOFMEMORY }, { TestThrow::Other, E_FAIL } };
    for( const Case& c : cases )
    {
        State()->mThrowInExchange = c.thrown;
        ComPtr<IPersistPropertyBag> control = LoadFrom( { { L"text", L"lost" } }, c.expected );
        // Cleared at once, because the setting is shared and would make the next control's
        // exchange throw as well.
        State()->mThrowInExchange = TestThrow::Nothing;
        EXPECT_EQ( ReleaseHeld( control ), 0u );
        EXPECT_EQ( State()->mLiveControls, 0 );
    }
}

TEST_F( CPropExchangeTest, SavesPropertiesIntoTheBag )
{
    ComPtr<IPersistPropertyBag> control = LoadFrom( { { L"text", L"kept" }, { L"count", L"5" } } );
    ComPtr<PagePropertyBag> bag;
    bag.Attach( new PagePropertyBag( {} ) );
    // The first TRUE clears the dirty state, the second asks for all properties and not just those
    // that differ from their defaults.
    EXPECT_EQ( control->Save( bag.Get(), TRUE, TRUE ), S_OK );
    struct Case
    {
        const wchar_t* name;
        const wchar_t* value;
    };
    // _Version is the 0x10000 that the control passes to ExchangeVersion, here as decimal text:
    // 65536.
    const Case cases[] = { { L"text", L"kept" }, { L"count", L"5" }, { L"_Version", L"65536" } };
    for( const Case& c : cases )
    {
        const std::wstring* value = bag->Find( c.name );
        ASSERT_NE( value, _null ) << c.name;
        EXPECT_EQ( c.value, *value );
    }
    // The extent comes from the base class's exchange. Its presence is enough here, as the stream
    // layout test pins the numbers.
    EXPECT_NE( bag->Find( L"_ExtentX" ), _null );
    EXPECT_EQ( bag->GetReferenceCount(), 1u );
    EXPECT_EQ( ReleaseHeld( control ), 0u );
}

TEST_F( CPropExchangeTest, StreamRoundTripRestoresEveryProperty )
{
    ComPtr<IStream> stream = SavedStream( { { L"text", L"round \u00fc trip" }, { L"count", L"-123456" } } );
    ASSERT_NE( stream.Get(), _null );
    ComPtr<IPersistStreamInit> loader = NewLoader();
    EXPECT_EQ( loader->Load( stream.Get() ), S_OK );
    EXPECT_EQ( std::wstring( State()->mText ), std::wstring( L"round \u00fc trip" ) );
    EXPECT_EQ( State()->mCount, -123456 );
    // A control just loaded matches its stream, so it must not report unsaved changes.
    EXPECT_EQ( loader->IsDirty(), S_FALSE );
    EXPECT_EQ( ReleaseHeld( loader ), 0u );
    EXPECT_EQ( ReleaseHeld( stream ), 0u );
}

// The stream block as the test control writes it, byte for byte: "CFPX", the
// count, then per property its name's length and UTF-16 characters, its
// VARIANT type and its value, all little-endian, in the control's order.
const char kStoredBlock[] = "CFPX"
                            "\x05\0\0\0"
                            // "_Version", VT_I4, 0x10000.
                            "\x08\0\0\0"
                            "_\0V\0e\0r\0s\0i\0o\0n\0"
                            "\x03\0"
                            "\0\0\x01\0"
                            // "_ExtentX", VT_I4, 5292 (200 pixels in HIMETRIC).
                            "\x08\0\0\0"
                            "_\0E\0x\0t\0e\0n\0t\0X\0"
                            "\x03\0"
                            "\xAC\x14\0\0"
                            // "_ExtentY", VT_I4, 2646 (100 pixels).
                            "\x08\0\0\0"
                            "_\0E\0x\0t\0e\0n\0t\0Y\0"
                            "\x03\0"
                            "\x56\x0A\0\0"
                            // "text", VT_BSTR, "hi".
                            "\x04\0\0\0"
                            "t\0e\0x\0t\0"
                            "\x08\0"
                            "\x02\0\0\0"
                            "h\0i\0"
                            // "count", VT_I4, -2.
                            "\x05\0\0\0"
                            "c\0o\0u\0n\0t\0"
                            "\x03\0"
                            "\xFE\xFF\xFF\xFF";

TEST_F( CPropExchangeTest, StreamBlockHasTheDocumentedLayout )
{
    // The length is given because the block is full of zero bytes, the first of which would end a
    // plain C string. Subtracting 1 leaves out the terminator that the literal adds.
    const std::string block( kStoredBlock, sizeof kStoredBlock - 1 );

    // Saving and loading are each held against the same fixed bytes. A format change made alike on
    // both sides would survive a round trip but fails here.
    ComPtr<IStream> saved = SavedStream( { { L"text", L"hi" }, { L"count", L"-2" } } );
    ASSERT_NE( saved.Get(), _null );
    EXPECT_EQ( block, Contents( saved ) );

    ComPtr<IStream> stored = StreamOf( block );
    ASSERT_NE( stored.Get(), _null );
    ComPtr<IPersistStreamInit> loader = NewLoader();
    EXPECT_EQ( loader->Load( stored.Get() ), S_OK );
    EXPECT_EQ( std::wstring( State()->mText ), std::wstring( L"hi" ) );
    EXPECT_EQ( State()->mCount, -2 );
    EXPECT_EQ( ReleaseHeld( loader ), 0u );
}

TEST_F( CPropExchangeTest, DamagedStreamsAreRefusedBeforeTheControlSeesThem )
{
    struct Case
    {
        const char* bytes;
        // Needed because the bytes contain zeros. In the last case, 12 of the 14 bytes are the
        // tag, the count and a name length of 0xff, which leaves 2 bytes where 255 characters
        // would need 510.
        ULONG size;
    };
    // A foreign block, a count with nothing behind it, a name running past the end.
    const Case cases[] = { { "XXXX\1\0\0\0", 8 }, { "CFPX\2\0\0\0", 8 }, { "CFPX\1\0\0\0\xff\0\0\0a\0", 14 } };
    for( const Case& c : cases )
    {
        ComPtr<IStream> stream = StreamOf( std::string( c.bytes, c.size ) );
        ASSERT_NE( stream.Get(), _null );
        ComPtr<IPersistStreamInit> loader = NewLoader();
        // NewLoader does not reset this counter, so the test compares it with its own earlier
        // value. An unchanged counter means that DoPropExchange was not entered, so no property
        // can be half loaded.
        LONG exchanges = State()->mExchangeCalls;
        EXPECT_TRUE( FAILED( loader->Load( stream.Get() ) ) );
        EXPECT_EQ( exchanges, State()->mExchangeCalls );
        EXPECT_EQ( ReleaseHeld( loader ), 0u );
    }
}

TEST_F( CPropExchangeTest, InitNewExchangesWithoutLoadingAnything )
{
    ComPtr<IPersistStreamInit> control = Create<IPersistStreamInit>( IID_IPersistStreamInit );
    LONG exchanges = State()->mExchangeCalls;
    EXPECT_EQ( control->InitNew(), S_OK );
    // Exactly one exchange is expected, the one that gives the properties their defaults.
    EXPECT_EQ( exchanges + 1, State()->mExchangeCalls );
    EXPECT_EQ( std::wstring(), std::wstring( State()->mText ) );
    EXPECT_EQ( State()->mCount, 0 );
    EXPECT_EQ( ReleaseHeld( control ), 0u );
}
} // namespace

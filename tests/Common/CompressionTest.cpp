#include "Common/Compression.h"

#include "Common/Log.h"
#include "Common/Memory.h"
#include "Common/MemoryBuffer.h"
#include "LogCapture.h"
#include "MemorySeam.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace
{

typedef std::vector<u8> Bytes;

const u8 kMagic[8] = { 0xF7, 0xF4, 0xE4, 0xC8, 0xCA, 0xD7, 0xD5, 0xC2 };
constexpr u32 kPlainSize = 150000;

// The plain data inside every fixture container (make_compressed.py makes the
// same): words picked by a 31-bit linear congruential generator.
const Bytes& PlainText()
{
    static const Bytes plain = []
    {
        static const char* const words[16] = { "loader", "game",   "mirror", "digest", "window", "timer",
                                               "paint",  "block",  "zentu",  "cache",  "folder", "script",
                                               "param",  "update", "render", "frame" };
        std::string text;
        u32 x = 12345;
        while( text.size() < kPlainSize )
        {
            x = ( x * 1103515245u + 12345u ) & 0x7FFFFFFF;
            text += words[( x >> 16 ) & 15];
            text += ( ( x >> 8 ) & 15 ) == 0 ? '\n' : ' ';
        }
        return Bytes( text.begin(), text.begin() + kPlainSize );
    }();
    return plain;
}

Bytes Prefix( size_t count )
{
    return Bytes( PlainText().begin(), PlainText().begin() + count );
}

// Containers written by real encoders (tests/fixtures/make_compressed.py).
Bytes LoadFixture( const std::string& name )
{
    const std::string path = std::string( TEST_SOURCE_DIR ) + "/tests/fixtures/compressed/" + name;
    Bytes bytes;
    if( FILE* file = std::fopen( path.c_str(), "rb" ) )
    {
        u8 piece[4096];
        size_t count;
        while( ( count = std::fread( piece, 1, sizeof( piece ), file ) ) != 0 )
            bytes.insert( bytes.end(), piece, piece + count );
        std::fclose( file );
    }
    EXPECT_FALSE( bytes.empty() ) << "missing fixture " << path;
    return bytes;
}

void SetMethod( Bytes& container, u8 method )
{
    container[15] = method;
}

void SetSize( Bytes& container, u32 size )
{
    for( int i = 0; i < 4; ++i )
        container[16 + i] = static_cast<u8>( size >> ( 8 * i ) );
}

Bytes Truncated( Bytes container, size_t keep )
{
    container.resize( keep );
    return container;
}

Bytes WithExtraBytes( Bytes container, size_t count )
{
    for( size_t i = 0; i < count; ++i )
        container.push_back( static_cast<u8>( i * 7 + 1 ) );
    return container;
}

Bytes Buffered( const MemoryBuffer& buffer )
{
    return Bytes( buffer.GetData(), buffer.GetData() + buffer.GetSize() );
}

// Both outputs into one capture (the same callback, so an error report
// comes once), read back as one text.
class LogText
{
public:
    LogText()
    {
        mCapture.RouteLog();
        mCapture.RouteError();
    }

    std::wstring Text() const
    {
        std::wstring text;
        for( const LogPiece& piece : mCapture.mPieces )
            text += piece.mText + ( piece.mNewLine ? L"\n" : L"" );
        return text;
    }

private:
    LogCapture mCapture;
};

// A read callback over a byte block that hands out at most mPiece bytes a
// call; mFailAfter reads fail once that many have succeeded.
struct Reader
{
    const Bytes* mData;
    size_t mPosition = 0;
    u32 mPiece = 65536;
    u32 mReads = 0;
    u32 mFailAfter = 0xFFFFFFFF;

    static bool Read( void* data, u8* buffer, u32* size )
    {
        Reader* self = static_cast<Reader*>( data );
        if( self->mReads++ >= self->mFailAfter )
            return false;
        size_t count = self->mData->size() - self->mPosition;
        if( count > *size )
            count = *size;
        if( count > self->mPiece )
            count = self->mPiece;
        for( size_t i = 0; i < count; ++i )
            buffer[i] = ( *self->mData )[self->mPosition + i];
        self->mPosition += count;
        *size = static_cast<u32>( count );
        return true;
    }
};

// A write callback that collects the bytes, takes at most mTake of each
// offer and fails once mFailAfter writes have succeeded.
struct Writer
{
    Bytes mBytes;
    u32 mTake = 0xFFFFFFFF;
    u32 mWrites = 0;
    u32 mFailAfter = 0xFFFFFFFF;

    static bool Write( void* data, u8* buffer, u32* size )
    {
        Writer* self = static_cast<Writer*>( data );
        if( self->mWrites++ >= self->mFailAfter )
            return false;
        if( *size > self->mTake )
            *size = self->mTake;
        self->mBytes.insert( self->mBytes.end(), buffer, buffer + *size );
        return true;
    }
};

bool Stream( Reader& reader, Writer& writer )
{
    return Compression::DecompressStream( &Reader::Read, &reader, &Writer::Write, &writer );
}

const char* const kFixtures[] = { "zlib.bin", "lzma-mark.bin", "lzma-nomark.bin" };

TEST( CompressionTest, IsCompressedNeedsTheMagicInTwentyBytes )
{
    Bytes header( kMagic, kMagic + 8 );
    header.resize( 20, 0xAB );
    Bytes wrongByte = header;
    wrongByte[7] ^= 1;

    struct Case
    {
        const Bytes& bytes;
        u32 size;
        bool expected;
    };
    const Case cases[] = {
        { header, 19, false },
        { header, 20, true },
        { wrongByte, 20, false },
    };
    for( const Case& c : cases )
        EXPECT_EQ( Compression::IsCompressed( c.bytes.data(), c.size ), c.expected ) << "size " << c.size;
    EXPECT_FALSE( Compression::IsCompressed( _null, 0 ) );
}

TEST( CompressionTest, DecompressBufferUnpacksEveryMethodInPlace )
{
    for( const char* name : kFixtures )
    {
        const Bytes container = LoadFixture( name );
        MemoryBuffer buffer;
        buffer.Assign( container.data(), static_cast<u32>( container.size() ), true );
        buffer.mName = L"loader.lod";

        EXPECT_TRUE( Compression::DecompressBuffer( buffer ) ) << name;
        EXPECT_EQ( Buffered( buffer ), PlainText() ) << name;
        EXPECT_EQ( buffer.mCursor, buffer.mData ) << name;
        EXPECT_EQ( buffer.mOwnsData, 1 ) << name;
        EXPECT_EQ( std::wstring( buffer.mName.Str() ), L"loader.lod" ) << name;
    }
}

TEST( CompressionTest, DecompressBufferLeavesPlainDataAlone )
{
    const u8 plain[] = "not a container, twenty bytes or more";
    MemoryBuffer buffer;
    buffer.Assign( plain, sizeof( plain ), false );
    EXPECT_TRUE( Compression::DecompressBuffer( buffer ) );
    EXPECT_EQ( buffer.GetData(), plain );
    EXPECT_EQ( buffer.GetSize(), sizeof( plain ) );
    EXPECT_EQ( buffer.mOwnsData, 0 );
}

TEST( CompressionTest, ZeroSizeEmptiesTheBufferWhateverFollows )
{
    Bytes container = WithExtraBytes( LoadFixture( "zlib.bin" ), 10 );
    SetSize( container, 0 );
    container[30] ^= 0xFF;
    MemoryBuffer buffer;
    buffer.Assign( container.data(), static_cast<u32>( container.size() ), false );
    EXPECT_TRUE( Compression::DecompressBuffer( buffer ) );
    EXPECT_EQ( buffer.GetSize(), 0u );
    EXPECT_EQ( buffer.GetData(), _null );
    EXPECT_EQ( buffer.mOwnsData, 1 );
}

// Each case changes a fixture; the one-shot reader must either give the
// expected bytes or fail with the method's report and keep the container.
struct OneShotCase
{
    const char* name;
    const char* fixture;
    Bytes ( *change )( Bytes container );
    bool succeeds;
    size_t produced;       // when it succeeds
    const wchar_t* report; // when it fails
};

Bytes Unchanged( Bytes c )
{
    return c;
}
Bytes HeaderSmaller( Bytes c )
{
    SetSize( c, 1000 );
    return c;
}
Bytes HeaderLarger( Bytes c )
{
    SetSize( c, kPlainSize + 5000 );
    return c;
}
Bytes HalfCut( Bytes c )
{
    return Truncated( c, c.size() / 2 );
}
Bytes Extra( Bytes c )
{
    return WithExtraBytes( c, 3000 );
}
Bytes Damaged( Bytes c )
{
    for( size_t i = 5000; i < 5016; ++i )
        c[i] ^= 0x5A;
    return c;
}
Bytes BadFirstLzmaByte( Bytes c )
{
    c[20] = 1;
    return c;
}
Bytes BadLzmaProperties( Bytes c )
{
    c[8] = 0xFF;
    return c;
}
template <u8 kMethod>
Bytes WithMethod( Bytes c )
{
    SetMethod( c, kMethod );
    return c;
}

TEST( CompressionTest, DecompressBufferOnChangedContainers )
{
    const wchar_t* const zipBuffer = L"[ZT] Decompress(Zip) Error Code : -5";
    const wchar_t* const zipData = L"[ZT] Decompress(Zip) Error Code : -3";
    const wchar_t* const lzmaEof = L"[ZT] Decompress(7z) Error Code : 6";
    const wchar_t* const lzmaData = L"[ZT] Decompress(7z) Error Code : 1";
    const wchar_t* const lzmaUnsupported = L"[ZT] Decompress(7z) Error Code : 4";
    const OneShotCase cases[] = {
        { "lzma stops at a smaller size", "lzma-mark.bin", HeaderSmaller, true, 1000, _null },
        { "lzma without mark stops at a smaller size", "lzma-nomark.bin", HeaderSmaller, true, 1000, _null },
        { "zlib refuses a smaller size", "zlib.bin", HeaderSmaller, false, 0, zipBuffer },
        { "zlib end before a larger size", "zlib.bin", HeaderLarger, true, kPlainSize, _null },
        { "lzma mark before a larger size", "lzma-mark.bin", HeaderLarger, true, kPlainSize, _null },
        { "lzma without mark runs out before a larger size", "lzma-nomark.bin", HeaderLarger, false, 0, lzmaEof },
        { "zlib cut short", "zlib.bin", HalfCut, false, 0, zipData },
        { "lzma cut short", "lzma-mark.bin", HalfCut, false, 0, lzmaEof },
        { "zlib damaged", "zlib.bin", Damaged, false, 0, zipData },
        { "lzma stream not starting with 0", "lzma-mark.bin", BadFirstLzmaByte, false, 0, lzmaData },
        { "lzma properties out of range", "lzma-nomark.bin", BadLzmaProperties, false, 0, lzmaUnsupported },
        { "zlib followed by extra bytes", "zlib.bin", Extra, true, kPlainSize, _null },
        { "lzma mark followed by extra bytes", "lzma-mark.bin", Extra, true, kPlainSize, _null },
        { "lzma without mark followed by extra bytes", "lzma-nomark.bin", Extra, true, kPlainSize, _null },
        { "method 1 is zlib", "zlib.bin", WithMethod<1>, true, kPlainSize, _null },
        { "method 2 is zlib", "zlib.bin", WithMethod<2>, true, kPlainSize, _null },
        { "method 255 is zlib", "zlib.bin", WithMethod<255>, true, kPlainSize, _null },
        { "method 1 reads lzma data as zlib", "lzma-mark.bin", WithMethod<1>, false, 0, zipData },
        { "method 0 reads zlib data as lzma", "zlib.bin", WithMethod<0>, false, 0, lzmaData },
        { "unchanged", "zlib.bin", Unchanged, true, kPlainSize, _null },
    };
    for( const OneShotCase& c : cases )
    {
        const Bytes container = c.change( LoadFixture( c.fixture ) );
        MemoryBuffer buffer;
        buffer.Assign( container.data(), static_cast<u32>( container.size() ), true );
        u8* const compressed = buffer.GetData();

        LogText log;
        EXPECT_EQ( Compression::DecompressBuffer( buffer ), c.succeeds ) << c.name;
        if( c.succeeds )
        {
            EXPECT_EQ( Buffered( buffer ), Prefix( c.produced ) ) << c.name;
            EXPECT_EQ( log.Text(), L"" ) << c.name;
        }
        else
        {
            EXPECT_EQ( buffer.GetData(), compressed ) << c.name;
            EXPECT_EQ( Buffered( buffer ), container ) << c.name;
            const std::wstring text = log.Text();
            EXPECT_NE( text.find( c.report ), std::wstring::npos )
                << c.name << ": " << std::string( text.begin(), text.end() );
        }
    }
}

TEST( CompressionTest, DecompressReportsTheBytesProduced )
{
    const Bytes container = LoadFixture( "lzma-mark.bin" );
    u64 properties = 0;
    Memory::MemCpy( &properties, container.data() + 8, 8 );
    Bytes output( kPlainSize + 100, 0xEE );
    u32 length = static_cast<u32>( output.size() );
    EXPECT_TRUE( Compression::Decompress( output.data(), &length, container.data() + 20,
                                          static_cast<u32>( container.size() - 20 ), properties, 1 ) );
    EXPECT_EQ( length, kPlainSize );
    EXPECT_EQ( output[kPlainSize], 0xEE );
}

TEST( CompressionTest, StreamUnpacksEveryMethodInAnyReadPieces )
{
    for( const char* name : kFixtures )
    {
        const Bytes container = LoadFixture( name );
        for( u32 piece : { 65536u, 4096u, 20u } )
        {
            Reader reader{ &container };
            reader.mPiece = piece;
            Writer writer;
            EXPECT_TRUE( Stream( reader, writer ) ) << name << " piece " << piece;
            EXPECT_EQ( writer.mBytes, PlainText() ) << name << " piece " << piece;
        }
    }
}

TEST( CompressionTest, StreamOfACutContainerGivesTheBytesSoFar )
{
    for( const char* name : kFixtures )
    {
        const Bytes container = Truncated( LoadFixture( name ), 10000 );
        Reader reader{ &container };
        Writer writer;
        EXPECT_TRUE( Stream( reader, writer ) ) << name;
        EXPECT_GT( writer.mBytes.size(), 0u ) << name;
        EXPECT_LT( writer.mBytes.size(), kPlainSize ) << name;
        EXPECT_EQ( writer.mBytes, Prefix( writer.mBytes.size() ) ) << name;
    }
}

TEST( CompressionTest, StreamOfDamagedZlibDataFails )
{
    const Bytes container = Damaged( LoadFixture( "zlib.bin" ) );
    Reader reader{ &container };
    Writer writer;
    EXPECT_FALSE( Stream( reader, writer ) );
}

TEST( CompressionTest, StreamFollowedByExtraBytes )
{
    struct Case
    {
        const char* fixture;
        bool readsToTheEnd;
    };
    const Case cases[] = {
        { "zlib.bin", false },
        { "lzma-mark.bin", true },
        { "lzma-nomark.bin", true },
    };
    for( const Case& c : cases )
    {
        const Bytes container = WithExtraBytes( LoadFixture( c.fixture ), 50000 );
        Reader reader{ &container };
        reader.mPiece = 4096;
        Writer writer;
        EXPECT_TRUE( Stream( reader, writer ) ) << c.fixture;
        EXPECT_EQ( writer.mBytes, PlainText() ) << c.fixture;
        EXPECT_EQ( reader.mPosition == container.size(), c.readsToTheEnd ) << c.fixture;
    }
}

TEST( CompressionTest, StreamHandsOnEveryByteThroughShortWrites )
{
    for( const char* name : kFixtures )
    {
        const Bytes container = LoadFixture( name );
        Reader reader{ &container };
        Writer writer;
        writer.mTake = 1000;
        EXPECT_TRUE( Stream( reader, writer ) ) << name;
        EXPECT_EQ( writer.mBytes, PlainText() ) << name;
    }
}

TEST( CompressionTest, StreamFailsWithItsCallbacks )
{
    struct Case
    {
        const char* fixture;
        u32 readsBeforeFailure;
        u32 writesBeforeFailure;
    };
    const Case cases[] = {
        { "zlib.bin", 0, 0xFFFFFFFF },      { "zlib.bin", 1, 0xFFFFFFFF },      { "zlib.bin", 0xFFFFFFFF, 1 },
        { "lzma-mark.bin", 1, 0xFFFFFFFF }, { "lzma-mark.bin", 0xFFFFFFFF, 1 },
    };
    for( const Case& c : cases )
    {
        const Bytes container = LoadFixture( c.fixture );
        Reader reader{ &container };
        reader.mPiece = 4096;
        reader.mFailAfter = c.readsBeforeFailure;
        Writer writer;
        writer.mFailAfter = c.writesBeforeFailure;
        EXPECT_FALSE( Stream( reader, writer ) ) << c.fixture << " " << c.readsBeforeFailure;
    }
}

TEST( CompressionTest, StreamReportsNullArguments )
{
    const Bytes container = LoadFixture( "zlib.bin" );
    Reader reader{ &container };
    Writer writer;
    LogText log;
    EXPECT_FALSE( Compression::DecompressStream( _null, &reader, &Writer::Write, &writer ) );
    EXPECT_FALSE( Compression::DecompressStream( &Reader::Read, &reader, _null, _null ) );
    EXPECT_NE( log.Text().find( L"Assertion Failed : readfunc != _null\r\n..\\..\\Source\\Common\\Compression:356" ),
               std::wstring::npos );
    EXPECT_NE( log.Text().find( L"writefunc != _null\r\n..\\..\\Source\\Common\\Compression:358" ),
               std::wstring::npos );
    EXPECT_NE( log.Text().find( L"writedata != _null\r\n..\\..\\Source\\Common\\Compression:359" ),
               std::wstring::npos );
    EXPECT_EQ( reader.mReads, 0u );
}

// Sizes are 32-bit: a container claiming more than 0x7FFFFFFF bytes is
// refused by every entry point before anything is allocated or written,
// whether its data really unpacks that far (a real encoder's 2 GiB of zeros)
// or a forged size stands over a small payload.
TEST( CompressionTest, ContainersClaimingMoreThanTheLargestSizeAreRefused )
{
    struct Case
    {
        const char* name;
        const char* fixture;
        u32 size; // 0: the fixture's own
    };
    const Case cases[] = {
        { "lzma really unpacking to 0x80000100", "lzma-huge.bin", 0 },
        { "lzma with a forged 0x80000000", "lzma-mark.bin", 0x80000000u },
        { "lzma without mark with a forged 0xFFFFFFFF", "lzma-nomark.bin", 0xFFFFFFFFu },
        { "zlib with a forged 0x80000000", "zlib.bin", 0x80000000u },
    };
    for( const Case& c : cases )
    {
        Bytes container = LoadFixture( c.fixture );
        if( c.size != 0 )
            SetSize( container, c.size );

        MemoryBuffer buffer;
        buffer.Assign( container.data(), static_cast<u32>( container.size() ), true );
        u8* const compressed = buffer.GetData();
        EXPECT_FALSE( Compression::DecompressBuffer( buffer ) ) << c.name;
        EXPECT_EQ( buffer.GetData(), compressed ) << c.name;
        EXPECT_EQ( Buffered( buffer ), container ) << c.name;

        Reader reader{ &container };
        Writer writer;
        EXPECT_FALSE( Stream( reader, writer ) ) << c.name;
        EXPECT_TRUE( writer.mBytes.empty() ) << c.name;
    }

    // The one-shot decoder refuses such a capacity whatever it is given.
    const Bytes container = LoadFixture( "lzma-mark.bin" );
    u64 properties = 0;
    Memory::MemCpy( &properties, container.data() + 8, 8 );
    Bytes output( kPlainSize, 0xEE );
    u32 length = 0x80000000u;
    EXPECT_FALSE( Compression::Decompress( output.data(), &length, container.data() + 20,
                                           static_cast<u32>( container.size() - 20 ), properties, 1 ) );
    EXPECT_EQ( length, 0u );
    EXPECT_EQ( output, Bytes( kPlainSize, 0xEE ) );

    // The largest size itself is still a size: the stream ends at the mark.
    Bytes largest = LoadFixture( "lzma-mark.bin" );
    SetSize( largest, Compression::kLargestUnpackedSize );
    Reader reader{ &largest };
    Writer writer;
    EXPECT_TRUE( Stream( reader, writer ) );
    EXPECT_EQ( writer.mBytes, PlainText() );
}

// A caller bounds the unpacked size below the container's own limit: a
// header that states more is refused by both readers before anything is
// allocated or written; a zlib stream that goes on past its header's size
// fails in a stream before its output passes the bound.
TEST( CompressionTest, ContainersStatingMoreThanTheCallersLargestAreRefused )
{
    struct Case
    {
        const char* name;
        const char* fixture;
        u32 size; // 0: the fixture's own
        u32 largest;
        bool inPlace;  // DecompressBuffer succeeds
        bool streamed; // DecompressStream succeeds
    };
    const Case cases[] = {
        { "zlib stating the largest", "zlib.bin", 0, kPlainSize, true, true },
        { "zlib stating one more", "zlib.bin", 0, kPlainSize - 1, false, false },
        { "lzma stating the largest", "lzma-mark.bin", 0, kPlainSize, true, true },
        { "lzma stating one more", "lzma-mark.bin", 0, kPlainSize - 1, false, false },
        { "lzma without mark stating one more", "lzma-nomark.bin", 0, kPlainSize - 1, false, false },
        { "zlib stating 1000, going on past the largest", "zlib.bin", 1000, kPlainSize - 1, false, false },
        { "zlib stating 1000, going on to the largest", "zlib.bin", 1000, kPlainSize, false, true },
        { "a largest above the container's limit is that limit", "zlib.bin", 0x80000000u, 0xFFFFFFFFu, false, false },
    };
    for( const Case& c : cases )
    {
        Bytes container = LoadFixture( c.fixture );
        if( c.size != 0 )
            SetSize( container, c.size );

        MemoryBuffer buffer;
        buffer.Assign( container.data(), static_cast<u32>( container.size() ), true );
        u8* const compressed = buffer.GetData();
        LogText log;
        EXPECT_EQ( Compression::DecompressBuffer( buffer, c.largest ), c.inPlace ) << c.name;
        if( c.inPlace )
        {
            EXPECT_EQ( Buffered( buffer ), PlainText() ) << c.name;
        }
        else
        {
            EXPECT_EQ( buffer.GetData(), compressed ) << c.name;
            EXPECT_EQ( Buffered( buffer ), container ) << c.name;
        }

        Reader reader{ &container };
        Writer writer;
        EXPECT_EQ( Compression::DecompressStream( &Reader::Read, &reader, &Writer::Write, &writer, c.largest ),
                   c.streamed )
            << c.name;
        EXPECT_LE( writer.mBytes.size(), c.largest ) << c.name;
        EXPECT_EQ( writer.mBytes, Prefix( writer.mBytes.size() ) ) << c.name;
        if( c.streamed )
            EXPECT_EQ( writer.mBytes, PlainText() ) << c.name;
        const u32 stated = c.size != 0 ? c.size : kPlainSize;
        if( stated > c.largest || stated > Compression::kLargestUnpackedSize )
            EXPECT_TRUE( writer.mBytes.empty() ) << c.name;
    }
}

// The streaming LZMA decoder takes its state from Memory's heap; the one-shot
// decoders and zlib use the ordinary allocator.
TEST( CompressionTest, OnlyTheStreamingLzmaDecoderUsesTheLibraryHeap )
{
    const Bytes lzma = LoadFixture( "lzma-mark.bin" );
    const Bytes zip = LoadFixture( "zlib.bin" );
    LogText log;
    std::optional<ScopedHeapLimit> limit( std::in_place, 4096 );

    Reader lzmaReader{ &lzma };
    Writer lzmaWriter;
    const bool lzmaStreamed = Stream( lzmaReader, lzmaWriter );
    Reader zipReader{ &zip };
    Writer zipWriter;
    const bool zipStreamed = Stream( zipReader, zipWriter );
    MemoryBuffer buffer;
    buffer.Assign( lzma.data(), static_cast<u32>( lzma.size() ), true );
    const bool lzmaInPlace = Compression::DecompressBuffer( buffer );

    limit.reset();
    EXPECT_FALSE( lzmaStreamed );
    EXPECT_TRUE( lzmaWriter.mBytes.empty() );
    EXPECT_TRUE( zipStreamed );
    EXPECT_TRUE( lzmaInPlace );
    EXPECT_EQ( Buffered( buffer ), PlainText() );
}

} // namespace

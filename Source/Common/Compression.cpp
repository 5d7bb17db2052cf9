#include "Common/Compression.h"

#include "Common/Log.h"
#include "Common/Memory.h"
#include "Common/MemoryBuffer.h"

#include <zlib.h>

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <vector>

// The SDK's Types.h includes <windows.h> on Windows only for a type the
// decoder does not use; hiding _WIN32 keeps this file free of the platform.
#pragma push_macro( "_WIN32" )
#undef _WIN32
#include "LzmaDec.h"
#pragma pop_macro( "_WIN32" )

namespace
{

const u8 kMagic[8] = { 0xF7, 0xF4, 0xE4, 0xC8, 0xCA, 0xD7, 0xD5, 0xC2 };

constexpr u32 kPropertiesOffset = 8;
constexpr u32 kMethodOffset = 15;
constexpr u32 kSizeOffset = 16;
constexpr u8 kMethodLzma = 0;

// Streaming works in input and output pieces of this size.
constexpr u32 kPieceSize = 65536;

const wchar_t kSourcePath[] = L"..\\..\\Source\\Common\\Compression";

u32 ReadLE32( const u8* bytes )
{
    return static_cast<u32>( bytes[0] ) | ( static_cast<u32>( bytes[1] ) << 8 ) |
           ( static_cast<u32>( bytes[2] ) << 16 ) | ( static_cast<u32>( bytes[3] ) << 24 );
}

// The one-shot decoder of the SDK's LzmaLib, which this SDK release ships
// without: LzmaDecode with LZMA_FINISH_ANY over the C library's allocator.
void* SdkAlloc( void* /*allocator*/, size_t size )
{
    return std::malloc( size );
}

void SdkFree( void* /*allocator*/, void* address )
{
    std::free( address );
}

ISzAlloc gSdkAllocator = { SdkAlloc, SdkFree };

int LzmaUncompress( unsigned char* dest, size_t* destLen, const unsigned char* src, SizeT* srcLen,
                    const unsigned char* props, size_t propsSize )
{
    ELzmaStatus status;
    return LzmaDecode( dest, destLen, src, srcLen, props, static_cast<unsigned>( propsSize ), LZMA_FINISH_ANY, &status,
                       &gSdkAllocator );
}

// Where a stream's output goes, with the bytes it may still write.
struct Output
{
    StreamFunc mWritefunc;
    void* mWritedata;
    u32 mLeft;
};

// Hands count bytes to the writer, offering the rest again after a short
// write so that no decoded byte is dropped. A write that takes nothing of a
// non-empty offer fails, since offering it again would never end; so does
// one that would pass the bytes the output may still take.
bool WriteAll( Output& output, u8* data, u32 count )
{
    if( count > output.mLeft )
        return false;
    output.mLeft -= count;
    for( ;; )
    {
        u32 written = count;
        if( !output.mWritefunc( output.mWritedata, data, &written ) )
            return false;
        if( written >= count )
            return true;
        if( written == 0 )
            return false;
        data += written;
        count -= written;
    }
}

// A zlib inflate stream, ended when it goes out of scope.
class InflateSession
{
public:
    InflateSession()
    {
        // Cleared so that zlib uses its own default allocator.
        Memory::MemSet( &mStream, 0, sizeof( mStream ) );
        mStarted = inflateInit_( &mStream, ZLIB_VERSION, static_cast<int>( sizeof( mStream ) ) ) == Z_OK;
    }
    ~InflateSession()
    {
        if( mStarted )
            inflateEnd( &mStream );
    }
    InflateSession( const InflateSession& ) = delete;
    InflateSession& operator=( const InflateSession& ) = delete;

    bool IsStarted() const { return mStarted; }
    z_stream& Stream() { return mStream; }

private:
    z_stream mStream;
    bool mStarted;
};

// The LZMA SDK's incremental decoder with its state allocated for the
// header's properties, freed when it goes out of scope.
class LzmaDecoder
{
public:
    explicit LzmaDecoder( const u8* properties ) : mAllocator{ Compression::LzmaAlloc, Compression::LzmaFree }
    {
        LzmaDec_Construct( &mDecoder );
        mAllocated = LzmaDec_Allocate( &mDecoder, properties, LZMA_PROPS_SIZE, &mAllocator ) == SZ_OK;
        if( mAllocated )
            LzmaDec_Init( &mDecoder );
    }
    ~LzmaDecoder() { LzmaDec_Free( &mDecoder, &mAllocator ); }
    LzmaDecoder( const LzmaDecoder& ) = delete;
    LzmaDecoder& operator=( const LzmaDecoder& ) = delete;

    bool IsAllocated() const { return mAllocated; }
    CLzmaDec* Get() { return &mDecoder; }

private:
    ISzAlloc mAllocator;
    CLzmaDec mDecoder;
    bool mAllocated;
};

bool InflateStream( StreamFunc readfunc, void* readdata, Output& sink, u8* input, u8* output )
{
    InflateSession session;
    if( !session.IsStarted() )
        return false;
    z_stream& stream = session.Stream();

    for( ;; )
    {
        u32 count = kPieceSize;
        if( !readfunc( readdata, input, &count ) )
            return false;
        if( count == 0 )
            return true;

        stream.next_in = input;
        stream.avail_in = count;
        bool ended = false;
        u32 produced = 0;
        do
        {
            stream.next_out = output;
            stream.avail_out = kPieceSize;
            const int result = inflate( &stream, Z_NO_FLUSH );
            if( result == Z_STREAM_END )
                ended = true;
            else if( result != Z_OK && result != Z_BUF_ERROR )
                return false;
            produced = kPieceSize - stream.avail_out;
            if( !WriteAll( sink, output, produced ) )
                return false;
            // A full output area may leave decoded bytes inside zlib.
        } while( produced == kPieceSize );

        if( ended )
            return true;
    }
}

bool LzmaStream( const u8* header, StreamFunc readfunc, void* readdata, Output& sink, u8* input, u8* output )
{
    u32 remaining = ReadLE32( header + kSizeOffset );

    LzmaDecoder decoder( header + kPropertiesOffset );
    if( !decoder.IsAllocated() )
        return false;

    for( ;; )
    {
        u32 count = kPieceSize;
        if( !readfunc( readdata, input, &count ) )
            return false;
        if( count == 0 )
            return true;

        u32 position = 0;
        while( position < count )
        {
            SizeT produced = kPieceSize;
            ELzmaFinishMode finish = LZMA_FINISH_ANY;
            if( kPieceSize > remaining )
            {
                produced = remaining;
                finish = LZMA_FINISH_END;
            }
            SizeT consumed = count - position;
            ELzmaStatus status;
            if( LzmaDec_DecodeToBuf( decoder.Get(), output, &produced, input + position, &consumed, finish, &status ) !=
                SZ_OK )
                return false;
            position += static_cast<u32>( consumed );
            remaining -= static_cast<u32>( produced );

            if( !WriteAll( sink, output, static_cast<u32>( produced ) ) )
                return false;

            // After an end mark the decoder takes nothing more; without a
            // mark, a decoder that has given the header's size and takes
            // nothing of the bytes behind it has finished as well. Either
            // way the rest of the input is read and ignored.
            if( status == LZMA_STATUS_FINISHED_WITH_MARK || ( consumed == 0 && produced == 0 ) )
                break;
        }
    }
}

} // namespace

bool Compression::IsCompressed( const void* data, u32 size )
{
    if( size < kHeaderSize )
        return false;
    return Memory::MemEqual( data, kMagic, sizeof( kMagic ) );
}

bool Compression::Decompress( void* output, u32* length, const void* input, u32 inputLength, u64 properties, u32 lzma )
{
    if( *length > kLargestUnpackedSize )
    {
        *length = 0;
        return false;
    }

    u8 propertyBytes[8];
    Memory::MemCpy( propertyBytes, &properties, sizeof( propertyBytes ) );

    int code;
    if( lzma != 0 )
    {
        size_t outputLength = *length;
        SizeT consumed = inputLength;
        code = LzmaUncompress( static_cast<unsigned char*>( output ), &outputLength,
                               static_cast<const unsigned char*>( input ), &consumed, propertyBytes, LZMA_PROPS_SIZE );
        *length = static_cast<u32>( outputLength );
    }
    else
    {
        uLongf outputLength = *length;
        code =
            uncompress( static_cast<Bytef*>( output ), &outputLength, static_cast<const Bytef*>( input ), inputLength );
        *length = static_cast<u32>( outputLength );
    }

    if( code != 0 )
    {
        if( lzma != 0 )
            Log::ReportError( L"[ZT] Decompress(7z) Error Code : %d", code );
        else
            Log::ReportError( L"[ZT] Decompress(Zip) Error Code : %d", code );
    }
    return code == 0;
}

bool Compression::DecompressBuffer( MemoryBuffer& buffer, u32 largest )
{
    const u8* data = buffer.GetData();
    const u32 size = buffer.GetSize();
    if( !IsCompressed( data, size ) )
        return true;

    const u32 unpackedSize = ReadLE32( data + kSizeOffset );
    if( unpackedSize > largest || unpackedSize > kLargestUnpackedSize )
        return false;
    if( unpackedSize == 0 )
    {
        buffer.Clear();
        buffer.mOwnsData = 1;
        return true;
    }

    // The size comes from the container: checked against the largest size
    // above, its block is an ordinary allocation.
    std::unique_ptr<u8[]> block( new u8[unpackedSize] );

    u64 properties = 0;
    u32 lzma = 0;
    if( data[kMethodOffset] == kMethodLzma )
    {
        Memory::MemCpy( &properties, data + kPropertiesOffset, sizeof( properties ) );
        lzma = 1;
    }

    u32 produced = unpackedSize;
    if( !Decompress( block.get(), &produced, data + kHeaderSize, size - kHeaderSize, properties, lzma ) )
        return false;

    // The buffer releases its blocks with delete[], so it can take this one
    // over as its own; an empty result leaves it no block to take.
    buffer.Assign( block.get(), produced, false );
    buffer.mOwnsData = 1;
    if( produced != 0 )
        block.release();
    return true;
}

bool Compression::DecompressStream( StreamFunc readfunc, void* readdata, StreamFunc writefunc, void* writedata,
                                    u32 largest )
{
    LIB_ASSERT( readfunc != _null, kSourcePath, 356 );
    LIB_ASSERT( readdata != _null, kSourcePath, 357 );
    LIB_ASSERT( writefunc != _null, kSourcePath, 358 );
    LIB_ASSERT( writedata != _null, kSourcePath, 359 );
    // The callbacks are called unchecked below and would crash on null; the
    // contexts are the callbacks' own business, but a null one is as wrong.
    if( readfunc == _null || readdata == _null || writefunc == _null || writedata == _null )
        return false;

    u8 header[kHeaderSize];
    u32 count = kHeaderSize;
    if( !readfunc( readdata, header, &count ) )
        return false;
    // Decoding from a header that was not delivered whole would use bytes
    // that were never read.
    if( count != kHeaderSize )
        return false;
    if( largest > kLargestUnpackedSize )
        largest = kLargestUnpackedSize;
    if( ReadLE32( header + kSizeOffset ) > largest )
        return false;

    std::vector<u8> areas( 2 * static_cast<size_t>( kPieceSize ) );
    u8* input = areas.data();
    u8* output = areas.data() + kPieceSize;
    Output sink = { writefunc, writedata, largest };
    if( header[kMethodOffset] == kMethodLzma )
        return LzmaStream( header, readfunc, readdata, sink, input, output );
    return InflateStream( readfunc, readdata, sink, input, output );
}

void* Compression::LzmaAlloc( void* /*allocator*/, size_t size )
{
    // A size beyond u32 would otherwise become a smaller block than asked.
    if( size > 0xFFFFFFFFu )
        return _null;
    return Memory::HeapAlloc( static_cast<u32>( size ) );
}

void Compression::LzmaFree( void* /*allocator*/, void* address )
{
    Memory::HeapFree( address );
}

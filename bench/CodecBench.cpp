// Throughput of the library's MD5 and of the compressed-file container's
// one-shot and streaming readers over one input file.
//
//   CodecBench md5 FILE REPEATS        MD5::Compute over the file's bytes
//   CodecBench oneshot FILE REPEATS    Compression::Decompress of a container
//   CodecBench stream FILE REPEATS     Compression::DecompressStream of a container
//
// Prints "<mode> <bytes> <MiB/s>": the best of REPEATS timed runs, counted in
// plain (uncompressed) bytes. Output buffers are touched before the first
// timed run, so page faults of fresh memory are not measured; the streaming
// LZMA decoder's dictionary, a large heap block, comes as fresh pages on
// every call, as in use, and bench/reference.c allocates it the same way.
// bench/run runs this beside reference programs on the same files.
#include "Common/Compression.h"
#include "Common/MD5.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{

std::vector<u8> LoadFile( const char* path )
{
    std::vector<u8> bytes;
    FILE* file = std::fopen( path, "rb" );
    if( file == _null )
        return bytes;
    std::fseek( file, 0, SEEK_END );
    const long size = std::ftell( file );
    std::fseek( file, 0, SEEK_SET );
    bytes.resize( static_cast<size_t>( size ) );
    if( size > 0 && std::fread( bytes.data(), 1, bytes.size(), file ) != bytes.size() )
        bytes.clear();
    std::fclose( file );
    return bytes;
}

u32 ReadLE32( const u8* bytes )
{
    return static_cast<u32>( bytes[0] ) | ( static_cast<u32>( bytes[1] ) << 8 ) |
           ( static_cast<u32>( bytes[2] ) << 16 ) | ( static_cast<u32>( bytes[3] ) << 24 );
}

struct MemoryReader
{
    const u8* mData;
    size_t mSize;
    size_t mPosition;

    static bool Read( void* data, u8* buffer, u32* size )
    {
        MemoryReader* self = static_cast<MemoryReader*>( data );
        size_t count = self->mSize - self->mPosition;
        if( count > *size )
            count = *size;
        std::memcpy( buffer, self->mData + self->mPosition, count );
        self->mPosition += count;
        *size = static_cast<u32>( count );
        return true;
    }
};

struct MemoryWriter
{
    u8* mData;
    size_t mCapacity;
    size_t mPosition;

    static bool Write( void* data, u8* buffer, u32* size )
    {
        MemoryWriter* self = static_cast<MemoryWriter*>( data );
        if( *size > self->mCapacity - self->mPosition )
            return false;
        std::memcpy( self->mData + self->mPosition, buffer, *size );
        self->mPosition += *size;
        return true;
    }
};

double Seconds( std::chrono::steady_clock::time_point start )
{
    return std::chrono::duration<double>( std::chrono::steady_clock::now() - start ).count();
}

} // namespace

int main( int argc, char** argv )
{
    if( argc != 4 )
    {
        std::fprintf( stderr, "usage: CodecBench md5|oneshot|stream FILE REPEATS\n" );
        return 2;
    }
    const char* mode = argv[1];
    const std::vector<u8> input = LoadFile( argv[2] );
    const int repeats = std::atoi( argv[3] );
    if( input.empty() || repeats < 1 )
    {
        std::fprintf( stderr, "cannot read %s\n", argv[2] );
        return 2;
    }

    const bool md5 = std::strcmp( mode, "md5" ) == 0;
    const bool oneshot = std::strcmp( mode, "oneshot" ) == 0;
    const bool stream = std::strcmp( mode, "stream" ) == 0;
    if( !md5 && !oneshot && !stream )
        return 2;
    if( !md5 && !Compression::IsCompressed( input.data(), static_cast<u32>( input.size() ) ) )
    {
        std::fprintf( stderr, "%s is not a container\n", argv[2] );
        return 2;
    }

    const size_t plainSize = md5 ? input.size() : ReadLE32( input.data() + 16 );
    std::vector<u8> output( md5 ? 0 : plainSize, 0 );
    u64 properties = 0;
    u32 lzma = 0;
    if( !md5 && input[15] == 0 )
    {
        std::memcpy( &properties, input.data() + 8, sizeof( properties ) );
        lzma = 1;
    }

    double best = 0;
    // The first run is untimed: it touches the output and warms the caches.
    for( int run = 0; run <= repeats; ++run )
    {
        const auto start = std::chrono::steady_clock::now();
        bool ok = true;
        size_t produced = plainSize;
        if( md5 )
        {
            MD5::Compute( input.data(), static_cast<u32>( input.size() ) );
        }
        else if( oneshot )
        {
            u32 length = static_cast<u32>( output.size() );
            ok = Compression::Decompress( output.data(), &length, input.data() + Compression::kHeaderSize,
                                          static_cast<u32>( input.size() - Compression::kHeaderSize ), properties,
                                          lzma );
            produced = length;
        }
        else
        {
            MemoryReader reader{ input.data(), input.size(), 0 };
            MemoryWriter writer{ output.data(), output.size(), 0 };
            ok = Compression::DecompressStream( &MemoryReader::Read, &reader, &MemoryWriter::Write, &writer );
            produced = writer.mPosition;
        }
        const double seconds = Seconds( start );
        if( !ok || produced != plainSize )
        {
            std::fprintf( stderr, "%s failed on %s\n", mode, argv[2] );
            return 1;
        }
        if( run != 0 && ( best == 0 || seconds < best ) )
            best = seconds;
    }
    std::printf( "%s %llu %.1f\n", mode, static_cast<unsigned long long>( plainSize ),
                 plainSize / best / ( 1024.0 * 1024.0 ) );
    return 0;
}

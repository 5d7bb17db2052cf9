/* Native reference for CodecBench: the same modes, files and output, on
   OpenSSL's MD5 and on the same zlib and LZMA SDK decoder sources built for
   Linux, driven the way the library drives them (one-shot calls into a
   touched buffer; 65,536-byte pieces through read and write callbacks).
   Built by bench/run: gcc -O2 reference.c /usr/include/lzma/LzmaDec.c -lz -lcrypto */
#include "LzmaDec.h"

#include <openssl/evp.h>
#include <sys/mman.h>
#include <zlib.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

/* Size of the input area and of the output area, which main allocates as one block of 2 * PIECE.
   InflatePieces also takes an output of exactly this many bytes as the sign that more may be
   waiting. */
#define PIECE 65536

/* size works both ways: a reader gets the room in buffer and stores the bytes delivered, a writer
   gets the bytes to take. A zero return is a failure; a successful read of 0 bytes is the end of
   input. */
typedef int ( *StreamFunc )( void* data, unsigned char* buffer, unsigned* size );

typedef struct
{
    const unsigned char* data;
    size_t size, position;
} Reader;
typedef struct
{
    unsigned char* data;
    size_t capacity, position;
} Writer;

/* With 70,000 bytes left, successive requests for 65,536 deliver 65,536, then 4,464, then 0, and
   that 0 ends the decoding loops. */
static int ReadFunc( void* data, unsigned char* buffer, unsigned* size )
{
    Reader* r = data;
    size_t count = r->size - r->position;
    if( count > *size )
        count = *size;
    memcpy( buffer, r->data + r->position, count );
    r->position += count;
    *size = (unsigned)count;
    return 1;
}

/* A piece that does not fit whole is refused with nothing copied. Since position never passes
   capacity, the subtraction cannot wrap. */
static int WriteFunc( void* data, unsigned char* buffer, unsigned* size )
{
    Writer* w = data;
    if( *size > w->capacity - w->position )
        return 0;
    memcpy( w->data + w->position, buffer, *size );
    w->position += *size;
    return 1;
}

static void* SzAlloc( void* p, size_t size )
{
    return malloc( size );
}
static void SzFree( void* p, void* address )
{
    free( address );
}
static ISzAlloc gAlloc = { SzAlloc, SzFree };

/* The streaming decoder of the library allocates from the Windows process
   heap, which serves blocks of 512 KiB and more (the dictionary) straight
   from fresh virtual memory and returns them on free, so every call faults
   the dictionary's pages in anew. glibc's malloc would keep such a block in
   its heap after the first free and hand back touched pages, sparing the
   reference that work; mapping large blocks here keeps both sides equal. */
#define LARGE_BLOCK ( 512 * 1024 )
/* Room in front of the address handed out, where HeapAlloc keeps the requested size for HeapFree.
   64 is a multiple of malloc's alignment, so the caller's address stays as well aligned as the
   block. */
#define BLOCK_PREFIX 64

/* The prefix counts towards the limit: a request of 524,224 bytes makes a block of 524,288 and is
   mapped, while one byte less goes to malloc. */
static void* HeapAlloc( void* p, size_t size )
{
    unsigned char* block;

    if( size + BLOCK_PREFIX < LARGE_BLOCK )
        block = malloc( size + BLOCK_PREFIX );
    else
    {
        block = mmap( NULL, size + BLOCK_PREFIX, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0 );
        if( block == MAP_FAILED )
            block = NULL;
    }
    if( block == NULL )
        return NULL;
    memcpy( block, &size, sizeof( size ) );
    return block + BLOCK_PREFIX;
}

/* Must repeat HeapAlloc's size test exactly, because a mapped block may not go to free and munmap
   needs the full length, prefix included. The null test comes before the prefix is read, as
   LzmaDec_Free may pass pointers that were never allocated. */
static void HeapFree( void* p, void* address )
{
    unsigned char* block = (unsigned char*)address - BLOCK_PREFIX;
    size_t size;

    if( address == NULL )
        return;
    memcpy( &size, block, sizeof( size ) );
    if( size + BLOCK_PREFIX < LARGE_BLOCK )
        free( block );
    else
        munmap( block, size + BLOCK_PREFIX );
}
static ISzAlloc gHeap = { HeapAlloc, HeapFree };

/* Bytes 00 00 01 00 give 65,536. The top byte is cast first because shifting a value of 128 or
   more by 24 would overflow int. */
static unsigned ReadLE32( const unsigned char* b )
{
    return b[0] | ( b[1] << 8 ) | ( b[2] << 16 ) | ( (unsigned)b[3] << 24 );
}

static double Now( void )
{
    struct timespec t;
    clock_gettime( CLOCK_MONOTONIC, &t );
    return t.tv_sec + t.tv_nsec / 1e9;
}

/* Expects the reader to stand just past the 20-byte header. Input that runs out before the
   stream's end also returns 1; main notices the short output by comparing writer.position with
   plain. */
static int InflatePieces( StreamFunc readfunc, void* readdata, StreamFunc writefunc, void* writedata, unsigned char* in,
                          unsigned char* out )
{
    z_stream s;
    /* Null allocator fields make zlib use its own default allocation. */
    memset( &s, 0, sizeof( s ) );
    if( inflateInit( &s ) != Z_OK )
        return 0;
    for( ;; )
    {
        unsigned count = PIECE, produced;
        int ended = 0;
        if( !readfunc( readdata, in, &count ) )
        {
            inflateEnd( &s );
            return 0;
        }
        if( count == 0 )
        {
            inflateEnd( &s );
            return 1;
        }
        s.next_in = in;
        s.avail_in = count;
        /* A full output area may mean that inflate holds more, so it is called again with an empty
           one. If exactly 65,536 bytes were pending, the extra call produces 0 and may answer
           Z_BUF_ERROR, which is therefore not a failure. */
        do
        {
            int result;
            s.next_out = out;
            s.avail_out = PIECE;
            result = inflate( &s, Z_NO_FLUSH );
            if( result == Z_STREAM_END )
                ended = 1;
            else if( result != Z_OK && result != Z_BUF_ERROR )
            {
                inflateEnd( &s );
                return 0;
            }
            produced = PIECE - s.avail_out;
            if( !writefunc( writedata, out, &produced ) )
            {
                inflateEnd( &s );
                return 0;
            }
        } while( produced == PIECE );
        if( ended )
        {
            inflateEnd( &s );
            return 1;
        }
    }
}

/* Takes the LZMA properties from header + 8 and the plain size from header + 16; the reader
   supplies only what follows the header. */
static int LzmaPieces( const unsigned char* header, StreamFunc readfunc, void* readdata, StreamFunc writefunc,
                       void* writedata, unsigned char* in, unsigned char* out )
{
    unsigned remaining = ReadLE32( header + 16 );
    CLzmaDec dec;
    /* Clears the decoder's pointers, so that LzmaDec_Free is valid even when the allocation below
       fails. */
    LzmaDec_Construct( &dec );
    if( LzmaDec_Allocate( &dec, header + 8, LZMA_PROPS_SIZE, &gHeap ) != SZ_OK )
    {
        LzmaDec_Free( &dec, &gHeap );
        return 0;
    }
    LzmaDec_Init( &dec );
    for( ;; )
    {
        unsigned count = PIECE, position = 0;
        if( !readfunc( readdata, in, &count ) )
        {
            LzmaDec_Free( &dec, &gHeap );
            return 0;
        }
        if( count == 0 )
        {
            LzmaDec_Free( &dec, &gHeap );
            return 1;
        }
        while( position < count )
        {
            /* Both are limits going in and amounts actually used coming back, so they are set
               afresh for each call. */
            SizeT produced = PIECE, consumed = count - position;
            ELzmaFinishMode finish = LZMA_FINISH_ANY;
            ELzmaStatus status;
            unsigned written;
            /* Near the end the output is capped at what the header promises. For a plain size of
               100,000, once 65,536 bytes are out, remaining is 34,464, and the next call asks for
               that many with LZMA_FINISH_END. */
            if( PIECE > remaining )
            {
                produced = remaining;
                finish = LZMA_FINISH_END;
            }
            if( LzmaDec_DecodeToBuf( &dec, out, &produced, in + position, &consumed, finish, &status ) != SZ_OK )
            {
                LzmaDec_Free( &dec, &gHeap );
                return 0;
            }
            position += (unsigned)consumed;
            remaining -= (unsigned)produced;
            written = (unsigned)produced;
            if( !writefunc( writedata, out, &written ) )
            {
                LzmaDec_Free( &dec, &gHeap );
                return 0;
            }
            /* Leaves only the inner loop; the outer one then reads the next piece. The test for no
               progress keeps leftover input that the decoder will not take from looping forever. */
            if( status == LZMA_STATUS_FINISHED_WITH_MARK || ( consumed == 0 && produced == 0 ) )
                break;
        }
    }
}

int main( int argc, char** argv )
{
    FILE* file;
    long size;
    unsigned char *input, *output = NULL, *areas;
    size_t plain;
    int repeats, run, md5, oneshot, lzma;
    double best = 0;

    if( argc != 4 )
        return 2;
    file = fopen( argv[2], "rb" );
    if( file == NULL )
        return 2;
    fseek( file, 0, SEEK_END );
    size = ftell( file );
    fseek( file, 0, SEEK_SET );
    input = malloc( size );
    if( fread( input, 1, size, file ) != (size_t)size )
        return 2;
    fclose( file );
    repeats = atoi( argv[3] );

    md5 = strcmp( argv[1], "md5" ) == 0;
    oneshot = strcmp( argv[1], "oneshot" ) == 0;
    plain = md5 ? (size_t)size : ReadLE32( input + 16 );
    /* Byte 15 of the header selects the codec: 0 means LZMA, anything else zlib. The payload
       starts at byte 20. */
    lzma = !md5 && input[15] == 0;
    if( !md5 )
        output = calloc( plain, 1 );
    areas = malloc( 2 * PIECE );

    /* REPEATS of 3 makes four passes, since run 0 is not counted. */
    for( run = 0; run <= repeats; ++run )
    {
        double start = Now(), seconds;
        size_t produced = plain;
        int ok = 1;
        if( md5 )
        {
            unsigned char digest[16];
            unsigned length;
            ok = EVP_Digest( input, size, digest, &length, EVP_md5(), NULL );
        }
        else if( oneshot && lzma )
        {
            /* Reset in each run, because LzmaDecode overwrites both lengths with the amounts
               written and read. */
            SizeT outLen = plain, inLen = size - 20;
            ELzmaStatus status;
            ok = LzmaDecode( output, &outLen, input + 20, &inLen, input + 8, LZMA_PROPS_SIZE, LZMA_FINISH_ANY, &status,
                             &gAlloc ) == SZ_OK;
            produced = outLen;
        }
        else if( oneshot )
        {
            uLongf outLen = plain;
            ok = uncompress( output, &outLen, input + 20, size - 20 ) == Z_OK;
            produced = outLen;
        }
        else
        {
            /* Fresh positions for each run, so every pass decodes the whole container from its
               header into the start of output. */
            Reader reader = { input, (size_t)size, 0 };
            Writer writer = { output, plain, 0 };
            unsigned char header[20];
            unsigned count = 20;
            ReadFunc( &reader, header, &count );
            ok = lzma ? LzmaPieces( header, ReadFunc, &reader, WriteFunc, &writer, areas, areas + PIECE )
                      : InflatePieces( ReadFunc, &reader, WriteFunc, &writer, areas, areas + PIECE );
            produced = writer.position;
        }
        seconds = Now() - start;
        if( !ok || produced != plain )
        {
            fprintf( stderr, "%s failed on %s\n", argv[1], argv[2] );
            return 1;
        }
        /* best == 0 stands for no timed run yet, so run 1 is taken whatever its time. */
        if( run != 0 && ( best == 0 || seconds < best ) )
            best = seconds;
    }
    printf( "%s %zu %.1f\n", argv[1], plain, plain / best / ( 1024.0 * 1024.0 ) );
    return 0;
}

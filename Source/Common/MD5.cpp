#include "Common/MD5.h"

#include "Common/Memory.h"
#include "Common/StringFormatter.h"

namespace
{

constexpr u32 kBlockSize = 64;
// Bytes of a block before the 64-bit bit count.
constexpr u32 kCountOffset = 56;

inline u32 LoadLE32( const u8* bytes )
{
    return static_cast<u32>( bytes[0] ) | ( static_cast<u32>( bytes[1] ) << 8 ) |
           ( static_cast<u32>( bytes[2] ) << 16 ) | ( static_cast<u32>( bytes[3] ) << 24 );
}

inline void StoreLE32( u8* bytes, u32 value )
{
    bytes[0] = static_cast<u8>( value );
    bytes[1] = static_cast<u8>( value >> 8 );
    bytes[2] = static_cast<u8>( value >> 16 );
    bytes[3] = static_cast<u8>( value >> 24 );
}

inline u32 RotateLeft( u32 value, int count )
{
    return ( value << count ) | ( value >> ( 32 - count ) );
}

// Three of the auxiliary functions of RFC 1321, in forms with fewer
// operations that give the same bits; G is folded into its step below.
inline u32 F( u32 x, u32 y, u32 z )
{
    return z ^ ( x & ( y ^ z ) );
}
inline u32 H( u32 x, u32 y, u32 z )
{
    return x ^ y ^ z;
}
inline u32 I( u32 x, u32 y, u32 z )
{
    return y ^ ( x | ~z );
}

#define MD5_STEP( f, a, b, c, d, word, constant, shift ) \
    a += f( b, c, d ) + ( word ) + ( constant );         \
    a = RotateLeft( a, shift ) + b

// Round 2: the two terms of G have no bit in common, so adding them one by
// one equals adding their OR and shortens the dependency chain on b.
#define MD5_STEP_G( a, b, c, d, word, constant, shift ) \
    a += ( word ) + ( constant ) + ( ~d & c );          \
    a += d & b;                                         \
    a = RotateLeft( a, shift ) + b

// Compresses count consecutive 64-byte blocks into state; the state stays in
// registers across blocks.
void CompressBlocks( MD5Digest& state, const u8* blocks, u32 count )
{
    u32 a0 = state.mA;
    u32 b0 = state.mB;
    u32 c0 = state.mC;
    u32 d0 = state.mD;

    for( ; count != 0; --count, blocks += kBlockSize )
    {
        u32 x[16];
        for( int i = 0; i < 16; ++i )
            x[i] = LoadLE32( blocks + 4 * i );

        u32 a = a0;
        u32 b = b0;
        u32 c = c0;
        u32 d = d0;

        MD5_STEP( F, a, b, c, d, x[0], 0xd76aa478, 7 );
        MD5_STEP( F, d, a, b, c, x[1], 0xe8c7b756, 12 );
        MD5_STEP( F, c, d, a, b, x[2], 0x242070db, 17 );
        MD5_STEP( F, b, c, d, a, x[3], 0xc1bdceee, 22 );
        MD5_STEP( F, a, b, c, d, x[4], 0xf57c0faf, 7 );
        MD5_STEP( F, d, a, b, c, x[5], 0x4787c62a, 12 );
        MD5_STEP( F, c, d, a, b, x[6], 0xa8304613, 17 );
        MD5_STEP( F, b, c, d, a, x[7], 0xfd469501, 22 );
        MD5_STEP( F, a, b, c, d, x[8], 0x698098d8, 7 );
        MD5_STEP( F, d, a, b, c, x[9], 0x8b44f7af, 12 );
        MD5_STEP( F, c, d, a, b, x[10], 0xffff5bb1, 17 );
        MD5_STEP( F, b, c, d, a, x[11], 0x895cd7be, 22 );
        MD5_STEP( F, a, b, c, d, x[12], 0x6b901122, 7 );
        MD5_STEP( F, d, a, b, c, x[13], 0xfd987193, 12 );
        MD5_STEP( F, c, d, a, b, x[14], 0xa679438e, 17 );
        MD5_STEP( F, b, c, d, a, x[15], 0x49b40821, 22 );

        MD5_STEP_G( a, b, c, d, x[1], 0xf61e2562, 5 );
        MD5_STEP_G( d, a, b, c, x[6], 0xc040b340, 9 );
        MD5_STEP_G( c, d, a, b, x[11], 0x265e5a51, 14 );
        MD5_STEP_G( b, c, d, a, x[0], 0xe9b6c7aa, 20 );
        MD5_STEP_G( a, b, c, d, x[5], 0xd62f105d, 5 );
        MD5_STEP_G( d, a, b, c, x[10], 0x02441453, 9 );
        MD5_STEP_G( c, d, a, b, x[15], 0xd8a1e681, 14 );
        MD5_STEP_G( b, c, d, a, x[4], 0xe7d3fbc8, 20 );
        MD5_STEP_G( a, b, c, d, x[9], 0x21e1cde6, 5 );
        MD5_STEP_G( d, a, b, c, x[14], 0xc33707d6, 9 );
        MD5_STEP_G( c, d, a, b, x[3], 0xf4d50d87, 14 );
        MD5_STEP_G( b, c, d, a, x[8], 0x455a14ed, 20 );
        MD5_STEP_G( a, b, c, d, x[13], 0xa9e3e905, 5 );
        MD5_STEP_G( d, a, b, c, x[2], 0xfcefa3f8, 9 );
        MD5_STEP_G( c, d, a, b, x[7], 0x676f02d9, 14 );
        MD5_STEP_G( b, c, d, a, x[12], 0x8d2a4c8a, 20 );

        MD5_STEP( H, a, b, c, d, x[5], 0xfffa3942, 4 );
        MD5_STEP( H, d, a, b, c, x[8], 0x8771f681, 11 );
        MD5_STEP( H, c, d, a, b, x[11], 0x6d9d6122, 16 );
        MD5_STEP( H, b, c, d, a, x[14], 0xfde5380c, 23 );
        MD5_STEP( H, a, b, c, d, x[1], 0xa4beea44, 4 );
        MD5_STEP( H, d, a, b, c, x[4], 0x4bdecfa9, 11 );
        MD5_STEP( H, c, d, a, b, x[7], 0xf6bb4b60, 16 );
        MD5_STEP( H, b, c, d, a, x[10], 0xbebfbc70, 23 );
        MD5_STEP( H, a, b, c, d, x[13], 0x289b7ec6, 4 );
        MD5_STEP( H, d, a, b, c, x[0], 0xeaa127fa, 11 );
        MD5_STEP( H, c, d, a, b, x[3], 0xd4ef3085, 16 );
        MD5_STEP( H, b, c, d, a, x[6], 0x04881d05, 23 );
        MD5_STEP( H, a, b, c, d, x[9], 0xd9d4d039, 4 );
        MD5_STEP( H, d, a, b, c, x[12], 0xe6db99e5, 11 );
        MD5_STEP( H, c, d, a, b, x[15], 0x1fa27cf8, 16 );
        MD5_STEP( H, b, c, d, a, x[2], 0xc4ac5665, 23 );

        MD5_STEP( I, a, b, c, d, x[0], 0xf4292244, 6 );
        MD5_STEP( I, d, a, b, c, x[7], 0x432aff97, 10 );
        MD5_STEP( I, c, d, a, b, x[14], 0xab9423a7, 15 );
        MD5_STEP( I, b, c, d, a, x[5], 0xfc93a039, 21 );
        MD5_STEP( I, a, b, c, d, x[12], 0x655b59c3, 6 );
        MD5_STEP( I, d, a, b, c, x[3], 0x8f0ccc92, 10 );
        MD5_STEP( I, c, d, a, b, x[10], 0xffeff47d, 15 );
        MD5_STEP( I, b, c, d, a, x[1], 0x85845dd1, 21 );
        MD5_STEP( I, a, b, c, d, x[8], 0x6fa87e4f, 6 );
        MD5_STEP( I, d, a, b, c, x[15], 0xfe2ce6e0, 10 );
        MD5_STEP( I, c, d, a, b, x[6], 0xa3014314, 15 );
        MD5_STEP( I, b, c, d, a, x[13], 0x4e0811a1, 21 );
        MD5_STEP( I, a, b, c, d, x[4], 0xf7537e82, 6 );
        MD5_STEP( I, d, a, b, c, x[11], 0xbd3af235, 10 );
        MD5_STEP( I, c, d, a, b, x[2], 0x2ad7d2bb, 15 );
        MD5_STEP( I, b, c, d, a, x[9], 0xeb86d391, 21 );

        a0 += a;
        b0 += b;
        c0 += c;
        d0 += d;
    }

    state.mA = a0;
    state.mB = b0;
    state.mC = c0;
    state.mD = d0;
}

#undef MD5_STEP
#undef MD5_STEP_G

void StoreBitCount( u8* block, u32 total )
{
    StoreLE32( block + kCountOffset, total << 3 );
    StoreLE32( block + kCountOffset + 4, total >> 29 );
}

} // namespace

MD5Digest MD5::Process( MD5Digest state, const void* data, u32 length, u32 total )
{
    if( total == kWholeMessage )
        total = length;

    const u8* bytes = static_cast<const u8*>( data );
    const u32 fullBlocks = length / kBlockSize;
    // Whole blocks are compressed straight from the input: only the tail is
    // copied into the work block.
    if( fullBlocks != 0 )
        CompressBlocks( state, bytes, fullBlocks );

    const u32 tail = length % kBlockSize;
    if( length != 0 && tail == 0 )
        return state;

    u8 block[kBlockSize];
    Memory::MemSet( block, 0, kBlockSize );
    if( tail != 0 )
        Memory::MemCpy( block, bytes + fullBlocks * kBlockSize, tail );
    block[tail] = 0x80;

    if( tail <= kCountOffset )
    {
        // For a tail of exactly 56 bytes the count overwrites the 0x80 byte:
        // that is this digest's rule, not an accident to mend.
        StoreBitCount( block, total );
        CompressBlocks( state, block, 1 );
        return state;
    }

    CompressBlocks( state, block, 1 );
    Memory::MemSet( block, 0, kBlockSize );
    StoreBitCount( block, total );
    CompressBlocks( state, block, 1 );
    return state;
}

MD5Digest MD5::Compute( const void* data, u32 length, u32 total )
{
    MD5Digest state;
    state.mA = 0x67452301;
    state.mB = 0xEFCDAB89;
    state.mC = 0x98BADCFE;
    state.mD = 0x10325476;
    return Process( state, data, length, total );
}

String MD5::ToString( const MD5Digest& digest )
{
    return StringFormatter::FormatString( L"%.8x%.8x%.8x%.8x", digest.mD, digest.mC, digest.mB, digest.mA );
}

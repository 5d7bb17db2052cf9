#pragma once

// A compressed-file container (zlib method) that unpacks to size zero bytes,
// made by zlib's own encoder without ever holding the zeros: one MiB of zeros
// is deflated once and ended by a full flush (byte-aligned, referring to
// nothing before it), and that piece is repeated. At zlib's best ratio
// 0x7FFFFFFF zeros take about 2 MB.
#include "Common/Types.h"

#include <zlib.h>

#include <vector>

namespace plugintest
{

// The library's digest text of 0x7FFFFFFF zero bytes: md5sum's
// b3dc5e51b0698ddf18d48bbf16c1153f with its bytes reversed, as the library
// writes its texts.
constexpr const wchar_t* kLargestZerosDigest = L"3f15c116bf8bd418df8d69b0515edcb3";

inline std::vector<unsigned char> DeflatedZeros( u32 count, int flush )
{
    z_stream stream = {};
    // Raw deflate: the zlib header and check are written around the pieces.
    deflateInit2( &stream, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY );
    std::vector<unsigned char> zeros( count );
    std::vector<unsigned char> out( deflateBound( &stream, count ) + 64 );
    stream.next_in = zeros.data();
    stream.avail_in = count;
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>( out.size() );
    deflate( &stream, flush );
    out.resize( out.size() - stream.avail_out );
    deflateEnd( &stream );
    return out;
}

inline std::vector<unsigned char> ZerosContainer( u32 size )
{
    constexpr u32 kPiece = 1024 * 1024;
    std::vector<unsigned char> container = { 0xF7, 0xF4, 0xE4, 0xC8, 0xCA, 0xD7, 0xD5, 0xC2, 0, 0, 0, 0, 0, 0, 0, 1 };
    for( int i = 0; i < 4; ++i )
        container.push_back( static_cast<unsigned char>( size >> ( 8 * i ) ) );
    container.push_back( 0x78 );
    container.push_back( 0xDA );
    const std::vector<unsigned char> piece = DeflatedZeros( kPiece, Z_FULL_FLUSH );
    for( u32 i = 0; i < size / kPiece; ++i )
        container.insert( container.end(), piece.begin(), piece.end() );
    const std::vector<unsigned char> last = DeflatedZeros( size % kPiece, Z_FINISH );
    container.insert( container.end(), last.begin(), last.end() );
    // Adler-32 of zeros: the first sum stays 1, the second grows by 1 a byte.
    const u32 check = ( ( size % 65521u ) << 16 ) | 1u;
    for( int shift = 24; shift >= 0; shift -= 8 )
        container.push_back( static_cast<unsigned char>( check >> shift ) );
    return container;
}

} // namespace plugintest

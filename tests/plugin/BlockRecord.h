#pragma once

#include "Common/MD5.h"

#include <string>
#include <vector>

// One block-list record: the digest's 16 raw bytes, the message's length in
// UTF-16 units (little-endian), then the message's units.
inline std::vector<unsigned char> BlockRecord( const MD5Digest& digest, const std::wstring& message )
{
    const unsigned char* raw = reinterpret_cast<const unsigned char*>( &digest );
    std::vector<unsigned char> bytes( raw, raw + sizeof( digest ) );
    const u32 length = static_cast<u32>( message.size() );
    for( int shift = 0; shift < 32; shift += 8 )
        bytes.push_back( static_cast<unsigned char>( length >> shift ) );
    for( wchar_t unit : message )
    {
        bytes.push_back( static_cast<unsigned char>( unit ) );
        bytes.push_back( static_cast<unsigned char>( unit >> 8 ) );
    }
    return bytes;
}

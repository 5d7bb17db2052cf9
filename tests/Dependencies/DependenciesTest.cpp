/*
 * Checks that the linked curl, zlib and LZMA libraries work and are built as expected. The tests
 * work in memory: curl is asked what it supports and makes one handle, zlib packs and unpacks a
 * text, and the LZMA decoder is given a bad and a good property block. The last test hands the
 * decoder its memory through the two callbacks above it.
 */
#include "Common/Types.h"

#include <curl/curl.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

extern "C"
{
#include "LzmaDec.h"
}

TEST( DependenciesTest, CurlIsHttpOnlyAndMakesHandles )
{
    const curl_version_info_data* info = curl_version_info( CURLVERSION_NOW );
    ASSERT_NE( info, _null );
    EXPECT_NE( std::string( curl_version() ).find( "libcurl/" ), std::string::npos );

    bool hasHttp = false;
    for( const char* const* protocol = info->protocols; *protocol; ++protocol )
    {
        if( std::strcmp( *protocol, "http" ) == 0 )
            hasHttp = true;
        EXPECT_STRNE( *protocol, "https" ) << "the build must carry no TLS";
    }
    EXPECT_TRUE( hasHttp );

    CURL* handle = curl_easy_init();
    ASSERT_NE( handle, _null );
    curl_easy_cleanup( handle );
}

TEST( DependenciesTest, ZlibRoundTrip )
{
    const std::string text( 1000, 'z' );
    // Packed data can be longer than its input, so the buffer gets zlib's worst-case size.
    // compress reads packedSize as the capacity and writes back the length used.
    uLongf packedSize = compressBound( text.size() );
    std::vector<Bytef> packed( packedSize );
    ASSERT_EQ( compress( packed.data(), &packedSize, reinterpret_cast<const Bytef*>( text.data() ), text.size() ),
               Z_OK );

    std::vector<Bytef> unpacked( text.size() );
    uLongf unpackedSize = unpacked.size();
    ASSERT_EQ( uncompress( unpacked.data(), &unpackedSize, packed.data(), packedSize ), Z_OK );
    EXPECT_EQ( std::string( unpacked.begin(), unpacked.end() ), text );
}

static void* AllocForLzma( void*, size_t size )
{
    return ::operator new( size );
}
static void FreeForLzma( void*, void* address )
{
    ::operator delete( address );
}

TEST( DependenciesTest, LzmaDecoderRejectsBadPropertiesAndAllocates )
{
    ISzAlloc alloc = { AllocForLzma, FreeForLzma };
    CLzmaDec decoder;
    // Clears the decoder's pointers, which LzmaDec_Allocate and LzmaDec_Free would otherwise read
    // uninitialized.
    LzmaDec_Construct( &decoder );

    // The first byte holds (pb * 5 + lp) * 9 + lc, at most (4 * 5 + 4) * 9 + 8 = 224, so 225 is
    // the first invalid value.
    const Byte badProperties[LZMA_PROPS_SIZE] = { 225, 0, 0, 1, 0 };
    EXPECT_EQ( LzmaDec_Allocate( &decoder, badProperties, LZMA_PROPS_SIZE, &alloc ), SZ_ERROR_UNSUPPORTED );

    const Byte properties[LZMA_PROPS_SIZE] = { 0x5D, 0, 0, 1, 0 };
    ASSERT_EQ( LzmaDec_Allocate( &decoder, properties, LZMA_PROPS_SIZE, &alloc ), SZ_OK );
    LzmaDec_Init( &decoder );
    LzmaDec_Free( &decoder, &alloc );
}

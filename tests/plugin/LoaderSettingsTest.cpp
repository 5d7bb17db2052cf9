#include "LoaderSettings.h"

#include "BuildPolicy.h"
#include "Common/MD5.h"
#include "Common/Memory.h"
#include "Platform/FileSystem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
std::vector<std::string> Items( const std::string& joined )
{
    std::vector<std::string> items;
    size_t start = 0;
    while( start <= joined.size() && !joined.empty() )
    {
        const size_t end = joined.find( '|', start );
        items.push_back( joined.substr( start, end - start ) );
        if( end == std::string::npos )
            break;
        start = end + 1;
    }
    return items;
}

std::wstring Wide( const std::string& text )
{
    return std::wstring( text.begin(), text.end() );
}

std::string Lower( std::string text )
{
    for( char& character : text )
        character = static_cast<char>( tolower( static_cast<unsigned char>( character ) ) );
    return text;
}

// The loaders this build made and names come first: their digests, computed
// once they were linked, are accepted as they lie on disk.
TEST( LoaderSettings, BuiltLoadersAreAcceptedByTheirDigests )
{
    const std::vector<std::string> files = Items( BUILT_LOADER_FILES );
    ASSERT_GE( BuildPolicy::kPolicy.mAcceptedDigestCount, files.size() );
    for( size_t i = 0; i < files.size(); ++i )
    {
        const MD5Digest digest = ComputeFileMD5( Wide( files[i] ).c_str() );
        EXPECT_TRUE( Memory::MemEqual( &digest, BuildPolicy::kPolicy.mAcceptedDigests[i], sizeof( digest ) ) )
            << files[i];
        EXPECT_TRUE( IsAcceptedDigest( digest ) ) << files[i];
    }
}

// The build turns each configured digest text into the 16 raw bytes that the
// host compares; the library's own text of those bytes is the configured text.
TEST( LoaderSettings, ConfiguredDigestTextsBecomeTheRawBytesTheyName )
{
    const size_t built = Items( BUILT_LOADER_FILES ).size();
    std::vector<std::string> texts = Items( CONFIGURED_DIGESTS );
    if( texts.size() > 4 - built )
        texts.resize( 4 - built );
    ASSERT_EQ( BuildPolicy::kPolicy.mAcceptedDigestCount, built + texts.size() );
    for( size_t i = 0; i < texts.size(); ++i )
    {
        MD5Digest digest;
        Memory::MemCpy( &digest, BuildPolicy::kPolicy.mAcceptedDigests[built + i], sizeof( digest ) );
        std::wstring text = MD5::ToString( digest ).Str();
        EXPECT_EQ( std::string( text.begin(), text.end() ), Lower( texts[i] ) );
        EXPECT_TRUE( IsAcceptedDigest( digest ) ) << texts[i];
        digest.mD ^= 0x80000000u;
        EXPECT_FALSE( IsAcceptedDigest( digest ) ) << texts[i] << " with one bit changed";
    }
    EXPECT_FALSE( IsAcceptedDigest( MD5Digest() ) );
}

TEST( LoaderSettings, PublishersAreComparedExactly )
{
    const std::vector<std::string> names = Items( CONFIGURED_PUBLISHERS );
    ASSERT_FALSE( names.empty() );
    for( const std::string& name : names )
    {
        EXPECT_TRUE( IsAcceptedPublisher( Wide( name ).c_str() ) ) << name;
        EXPECT_FALSE( IsAcceptedPublisher( Wide( Lower( name ) + " " ).c_str() ) ) << name;
        EXPECT_FALSE( IsAcceptedPublisher( Wide( name.substr( 0, name.size() - 1 ) ).c_str() ) ) << name;
    }
    EXPECT_FALSE( IsAcceptedPublisher( L"" ) );
}

TEST( LoaderSettings, SupportAddressAndBlockListEndpoint )
{
    EXPECT_EQ( std::wstring( GetSupportAddress().Str() ), Wide( CONFIGURED_SUPPORT_ADDRESS ) );
    EXPECT_EQ( std::wstring( WithSupportAddress( L"contact " ).Str() ),
               L"contact " + Wide( CONFIGURED_SUPPORT_ADDRESS ) );
    const std::wstring url = GetBlockListUrl().Str();
    EXPECT_EQ( url, Wide( CONFIGURED_BLOCKLIST_URL ) );
    EXPECT_EQ( url.compare( 0, 7, L"http://" ), 0 ) << "plain HTTP";
    EXPECT_EQ( url.substr( url.size() - 7 ), L"/dev/bl" );
}

TEST( LoaderSettings, LargestLoaderIsTheConfiguredMebibytes )
{
    EXPECT_EQ( GetLargestLoaderSize(), static_cast<u32>( CONFIGURED_LARGEST_LOADER_MIB ) * 1024u * 1024u );
}
} // namespace

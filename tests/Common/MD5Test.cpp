#include "Common/MD5.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{

std::wstring Text( const MD5Digest& digest )
{
    return MD5::ToString( digest ).Str();
}

// Bytes 07 26 45 ...: no run of equal bytes, so a slipped offset shows.
std::vector<u8> Pattern( u32 length )
{
    std::vector<u8> bytes( length );
    for( u32 i = 0; i < length; ++i )
        bytes[i] = static_cast<u8>( i * 31 + 7 );
    return bytes;
}

struct Case
{
    u32 length;
    const wchar_t* text;
};

TEST( MD5Test, WorkedValues )
{
    const std::string a56( 56, 'a' );
    const std::string a64( 64, 'a' );
    EXPECT_EQ( Text( MD5::Compute( _null, 0 ) ), L"7e42f8ec980980e904b2008fd98c1dd4" );
    EXPECT_EQ( Text( MD5::Compute( "abc", 3 ) ), L"727fe1287d3f96d6b04fd23c98500190" );
    EXPECT_EQ( Text( MD5::Compute( a56.data(), 56 ) ), L"bb5988ca0a8bedaa49314d8c52299795" );
    EXPECT_EQ( Text( MD5::Compute( a64.data(), 64 ) ), L"0033e32569cade33125cd96289d4ff56" );
}

// Lengths whose padding agrees with RFC 1321: the expected texts are Python
// hashlib's digests of Pattern(length), byte-reversed.
TEST( MD5Test, AgreesWithRfc1321WhereThePaddingDoes )
{
    const Case cases[] = {
        { 1, L"5d4d791606de297a25468c0b644ee789" },     { 55, L"4cf97a59961af20e98c918666212e5c9" },
        { 57, L"4678f115ca8adaedd1a4d68d011a7bb1" },    { 63, L"f2131b3b848f6c7faf401c9e0601032f" },
        { 65, L"f1a93f34102abd664d13b6086f2468f1" },    { 119, L"fe27ee105910ee4da23ade64823ddcd5" },
        { 121, L"f0faa2c3a10a0b8745ef1d9efec7aa10" },   { 127, L"3d93f8137f63685ffa47623972016727" },
        { 129, L"36ba73a68bf902e33de90f93c9ca5ee4" },   { 1000, L"22cfa11214a09504e1e95d76d5781e2b" },
        { 65539, L"bfb13e44f40a60850ce1319946d62eab" },
    };
    for( const Case& c : cases )
    {
        const std::vector<u8> bytes = Pattern( c.length );
        EXPECT_EQ( Text( MD5::Compute( bytes.data(), c.length ) ), c.text ) << "length " << c.length;
    }
}

// Lengths of 56 modulo 64 and non-zero multiples of 64 follow this digest's
// own padding; the expected texts come from a separate model of the rule.
TEST( MD5Test, OwnPaddingForLengthsOf56Modulo64AndWholeBlocks )
{
    const Case cases[] = {
        { 56, L"566af637e1c8273ff9630f91527c78b1" },  { 64, L"3ceba7ba8b9a48253b637108200d9a60" },
        { 120, L"ad223c1e8bd34ec80d0bf64333450b71" }, { 128, L"387c802aa49b5c4caebe147aa48b47fb" },
        { 192, L"7f3336bd81568c16f75200f783b9955a" }, { 65536, L"cb8275d8979efc97dced8db0d472c580" },
    };
    for( const Case& c : cases )
    {
        const std::vector<u8> bytes = Pattern( c.length );
        EXPECT_EQ( Text( MD5::Compute( bytes.data(), c.length ) ), c.text ) << "length " << c.length;
    }
}

TEST( MD5Test, EmptyPieceAfterWholeBlocksAddsTheRfcPaddingBlock )
{
    const std::vector<u8> bytes = Pattern( 64 );
    const MD5Digest blocks = MD5::Compute( bytes.data(), 64, 64 );
    EXPECT_EQ( Text( MD5::Process( blocks, _null, 0, 64 ) ), L"1b982ba9871354e234c31b4bc287bfb6" );
}

TEST( MD5Test, TotalLengthChangesOnlyTheBitCount )
{
    EXPECT_EQ( Text( MD5::Compute( "abc", 3, 4 ) ), L"6140c155ad1e0aeb673d9edf63b76f4d" );
    EXPECT_EQ( Text( MD5::Compute( "abc", 3, 3 ) ), Text( MD5::Compute( "abc", 3 ) ) );
}

TEST( MD5Test, ChainedPiecesGiveTheOneCallDigest )
{
    struct Chain
    {
        std::vector<u32> pieces;
    };
    const Chain chains[] = {
        { { 128, 70 } }, { { 64, 64 } }, { { 65536, 65536, 3 } }, { { 65536, 56 } }, { { 192, 64, 57 } },
    };
    for( const Chain& chain : chains )
    {
        u32 total = 0;
        for( u32 piece : chain.pieces )
            total += piece;
        const std::vector<u8> bytes = Pattern( total );

        MD5Digest state = MD5::Compute( bytes.data(), chain.pieces[0], total );
        u32 offset = chain.pieces[0];
        for( size_t i = 1; i < chain.pieces.size(); ++i )
        {
            state = MD5::Process( state, bytes.data() + offset, chain.pieces[i], total );
            offset += chain.pieces[i];
        }
        EXPECT_EQ( state, MD5::Compute( bytes.data(), total ) ) << "total " << total;
    }
}

TEST( MD5Test, DigestTextAndComparison )
{
    EXPECT_EQ( Text( MD5Digest() ), L"00000000000000000000000000000000" );

    MD5Digest digest;
    digest.mA = 0x04030201;
    digest.mD = 0x100F0E0D;
    EXPECT_EQ( Text( digest ), L"100f0e0d000000000000000004030201" );

    const MD5Digest first = MD5::Compute( "abc", 3 );
    MD5Digest last = first;
    u8 raw[16];
    std::memcpy( raw, &last, 16 );
    raw[15] ^= 1;
    std::memcpy( &last, raw, 16 );
    EXPECT_TRUE( first == MD5::Compute( "abc", 3 ) );
    EXPECT_FALSE( first == last );
}

} // namespace

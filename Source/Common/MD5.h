#pragma once

#include "Common/String.h"
#include "Common/Types.h"

// The 16-byte result of the library's MD5, and at the same time the running
// state of a chained computation: the words A, B, C, D in this order. In
// memory (each word little-endian, A first) it is the digest in the byte order
// RFC 1321 writes it, which is how raw digests are stored and compared. All
// four words 0 stand for no digest (not computed yet, or failure).
class MD5Digest
{
public:
    MD5Digest() : mA( 0 ), mB( 0 ), mC( 0 ), mD( 0 ) {}

    // True when all 16 bytes are equal.
    bool operator==( const MD5Digest& other ) const
    {
        return mA == other.mA && mB == other.mB && mC == other.mC && mD == other.mD;
    }

    u32 mA;
    u32 mB;
    u32 mC;
    u32 mD;
};

static_assert( sizeof( MD5Digest ) == 16, "a digest is read and stored as 16 raw bytes" );

// The library's MD5: the compression function of RFC 1321 with this system's
// own padding rule, which every digest that the system compares is made with.
// It differs from RFC 1321 only for messages whose length is congruent to 56
// modulo 64 (the 0x80 byte is overwritten by the bit count) or is a non-zero
// multiple of 64 (no padding block at all).
//
// Chaining: hash the first piece with Compute and each further piece with
// Process from the previous result, giving the total length of the whole
// message on every call; every piece but the last must be a non-zero multiple
// of 64 bytes. The chain then equals one Compute over the whole message.
//
// Pure functions of their arguments: any thread, no allocation except the
// text of ToString, no failure. data may be null when length is 0.
class MD5
{
public:
    // As a total length: the piece is the whole message.
    static constexpr u32 kWholeMessage = 0xFFFFFFFF;

    // Feeds length bytes of data into state and pads the piece's last block
    // for a message of total bytes (its bit count, total * 8 as 64 bits, goes
    // into the padding). A piece that is a non-zero multiple of 64 bytes long
    // gets no padding.
    static MD5Digest Process( MD5Digest state, const void* data, u32 length, u32 total = kWholeMessage );

    // Process from the initial state of RFC 1321.
    static MD5Digest Compute( const void* data, u32 length, u32 total = kWholeMessage );

    // 32 lower-case hexadecimal digits: D, C, B, A, each most significant
    // digit first (the raw bytes in reverse order).
    static String ToString( const MD5Digest& digest );
};

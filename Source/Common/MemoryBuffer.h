#pragma once

#include "Common/String.h"
#include "Common/Types.h"

// A byte block with a read cursor and a name.
//
// Ownership: when mOwnsData is 1 the block was made by the buffer (with new[])
// and is released by it; when 0 the block was lent through Assign without
// copying and is never released here. Every replacement of the block gives
// the buffer an owned block and leaves a lent one untouched.
//
// Invariant: mCursor lies between mData and mData + mSize. An empty buffer has
// mData and mCursor null, mSize 0 and mOwnsData 1.
//
// Reads never touch bytes outside the block: when fewer bytes remain than a
// read needs, it returns false and changes nothing.
//
// Thread: a buffer belongs to one thread at a time; nothing is locked.
//
// The fields are public because the download service writes at the cursor and
// the decompressor hands a block over to the buffer; keep the invariant above.
class MemoryBuffer
{
public:
    MemoryBuffer();
    ~MemoryBuffer();

    MemoryBuffer( const MemoryBuffer& ) = delete;
    MemoryBuffer& operator=( const MemoryBuffer& ) = delete;

    // Releases an owned block; the buffer becomes empty. mName stays.
    void Clear();

    // Replaces the contents with a new owned block of size bytes (contents
    // undefined), cursor at the start. A size of 0 leaves the buffer empty.
    void Create( u32 size );

    // Reallocates to exactly size bytes keeping the first min(size, old size)
    // bytes; the cursor keeps its offset, cut to the new end. Nothing happens
    // when size equals the current size (ownership included).
    void Resize( u32 size );

    // Adds count bytes behind the last byte (not at the cursor); the cursor
    // keeps its offset. The result is always an owned block.
    void Append( const void* data, u32 count );

    // Replaces the contents with size bytes of data: a copy when copy is true,
    // otherwise the caller's block itself, which stays the caller's and must
    // outlive its use here. Cursor at the start.
    void Assign( const void* data, u32 size, bool copy );

    // Replaces the contents with source's block, its ownership and its cursor
    // offset, without a copy; source becomes empty. Both names stay.
    void Take( MemoryBuffer& source );

    u8* GetData() const { return mData; }
    u32 GetSize() const { return mSize; }

    // Bytes between the cursor and the end; 0 without a block.
    u32 GetRemaining() const;

    // Reads a fixed-size value byte for byte at the cursor (so a u32 reads
    // little-endian) and advances past it. Used for u32 and MD5Digest.
    template <typename T>
    bool Read( T& value )
    {
        static_assert( sizeof( T ) == 4 || sizeof( T ) == 16, "MemoryBuffer::Read takes a u32 or a digest" );
        return ReadBytes( &value, sizeof( T ) );
    }

    // Reads count UTF-16LE units at the cursor into target, cut at the first
    // zero unit, and advances by 2 * count bytes. Count 0 gives "".
    bool ReadString( String& target, u32 count );

    u8 mOwnsData;
    u32 mSize;
    u8* mData;
    u8* mCursor;
    String mName;

protected:
    // target becomes the count UTF-16LE units at data, cut at the first zero
    // unit. data need not be aligned. Reads exactly 2 * count bytes.
    static void AssignUnits( String& target, const u8* data, u32 count );

private:
    bool ReadBytes( void* value, u32 count );
    void Release();
};

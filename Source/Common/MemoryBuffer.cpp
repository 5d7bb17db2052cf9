#include "Common/MemoryBuffer.h"

#include "Common/Memory.h"

#include <vector>

MemoryBuffer::MemoryBuffer() : mOwnsData( 1 ), mSize( 0 ), mData( _null ), mCursor( _null ) {}

MemoryBuffer::~MemoryBuffer()
{
    Clear();
}

void MemoryBuffer::Release()
{
    if( mOwnsData == 1 )
        delete[] mData;
}

void MemoryBuffer::Clear()
{
    Release();
    mOwnsData = 1;
    mSize = 0;
    mData = _null;
    mCursor = _null;
}

void MemoryBuffer::Create( u32 size )
{
    Clear();
    if( size != 0 )
        mData = new u8[size];
    mSize = size;
    mCursor = mData;
    mOwnsData = 1;
}

void MemoryBuffer::Resize( u32 size )
{
    if( size == mSize )
        return;

    const u32 offset = mData != _null ? static_cast<u32>( mCursor - mData ) : 0;
    u8* data = size != 0 ? new u8[size] : _null;
    const u32 kept = size < mSize ? size : mSize;
    if( kept != 0 )
        Memory::MemCpy( data, mData, kept );

    Release();
    mOwnsData = 1;
    mSize = size;
    mData = data;
    mCursor = mData != _null ? mData + ( offset < size ? offset : size ) : _null;
}

void MemoryBuffer::Append( const void* data, u32 count )
{
    if( count == 0 )
        return;

    const u32 offset = mData != _null ? static_cast<u32>( mCursor - mData ) : 0;
    u8* block = new u8[mSize + count];
    if( mSize != 0 )
        Memory::MemCpy( block, mData, mSize );
    Memory::MemCpy( block + mSize, data, count );

    Release();
    mOwnsData = 1;
    mSize += count;
    mData = block;
    mCursor = mData + offset;
}

void MemoryBuffer::Assign( const void* data, u32 size, bool copy )
{
    Clear();
    if( size != 0 )
    {
        if( copy )
        {
            mData = new u8[size];
            Memory::MemCpy( mData, data, size );
        }
        else
        {
            // A lent block is only read or written through, never released.
            mData = static_cast<u8*>( const_cast<void*>( data ) );
        }
    }
    mOwnsData = copy ? 1 : 0;
    mSize = size;
    mCursor = mData;
}

void MemoryBuffer::Take( MemoryBuffer& source )
{
    if( &source == this )
        return;
    Clear();
    mOwnsData = source.mOwnsData;
    mSize = source.mSize;
    mData = source.mData;
    mCursor = source.mCursor;
    source.mOwnsData = 1;
    source.mSize = 0;
    source.mData = _null;
    source.mCursor = _null;
}

u32 MemoryBuffer::GetRemaining() const
{
    if( mData == _null || mCursor < mData )
        return 0;
    const u32 offset = static_cast<u32>( mCursor - mData );
    return offset < mSize ? mSize - offset : 0;
}

bool MemoryBuffer::ReadBytes( void* value, u32 count )
{
    if( GetRemaining() < count )
        return false;
    Memory::MemCpy( value, mCursor, count );
    mCursor += count;
    return true;
}

bool MemoryBuffer::ReadString( String& target, u32 count )
{
    // Compared as 64-bit so that a huge count cannot wrap the byte count.
    if( static_cast<u64>( GetRemaining() ) < 2 * static_cast<u64>( count ) )
        return false;
    AssignUnits( target, mCursor, count );
    mCursor += 2 * count;
    return true;
}

void MemoryBuffer::AssignUnits( String& target, const u8* data, u32 count )
{
    u32 length = 0;
    while( length < count && ( data[2 * length] != 0 || data[2 * length + 1] != 0 ) )
        ++length;

    if( length == 0 )
    {
        target.Copy( StringPtr( L"" ), 0 );
        return;
    }

    // The units may start at an odd address, so they go through an aligned
    // copy before String reads them as wide characters.
    std::vector<wchar_t> units( length );
    Memory::MemCpy( units.data(), data, 2 * length );
    target.Copy( StringPtr( units.data() ), length );
}

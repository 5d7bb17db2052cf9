#pragma once

#include "Common/Log.h"
#include "Common/Types.h"

// A growable array of T.
//
// Layout: two u32 counts (capacity, length) followed by the storage pointer.
// The page-script bridge receives arrays of this shape from another module of
// the process, so the field order and widths must not change.
//
// Storage: `mSize` slots made with array new and released with array delete.
// For a class type every slot is a live object (slots at and beyond `mLength`
// hold empty elements after growth, or stale ones after Clear without
// freeing); for a pointer type the slots beyond `mLength` are undefined and
// the array never owns or frees what the pointers point at.
//
// Growth: a full array grows by its current capacity, 16 when it has none.
// Storage is given back only by Clear( true ) and the destructor.
//
// Failure: an invalid index or an empty GetLast is reported as a non-fatal
// assertion and yields a spare element of this type (value-initialised at
// first) that lies outside every array; writing through it changes no array.
//
// Thread: no locking; one thread at a time.
template <class T>
class Array
{
public:
    Array() : mSize( 0 ), mLength( 0 ), mElements( _null ) {}

    Array( const Array& other ) : mSize( other.mSize ), mLength( other.mLength ), mElements( _null )
    {
        if( mSize != 0 )
        {
            mElements = new T[mSize];
            for( u32 i = 0; i < mLength; ++i )
                mElements[i] = other.mElements[i];
        }
    }

    // Assignment would need its own storage rule; nothing assigns whole arrays.
    Array& operator=( const Array& ) = delete;

    ~Array() { delete[] mElements; }

    // Appends a copy of element and returns its index. A full array grows
    // first. element may be one of this array's own elements.
    u32 Add( const T& element )
    {
        if( mLength == mSize )
        {
            if( IsInStorage( &element ) )
            {
                // Growing frees the slot that element refers to.
                T copy( element );
                Grow( mSize );
                mElements[mLength] = copy;
                return mLength++;
            }
            Grow( mSize );
        }
        mElements[mLength] = element;
        return mLength++;
    }

    // Adds delta slots (16 when delta is 0); the elements are kept in order.
    void Grow( u32 delta )
    {
        if( delta == 0 )
            delta = 16;
        mSize += delta;
        T* elements = new T[mSize];
        for( u32 i = 0; i < mLength; ++i )
            elements[i] = mElements[i];
        delete[] mElements;
        mElements = elements;
    }

    // Empties the array. With freeStorage the storage is released too;
    // without it the storage and the old slot contents stay for reuse.
    void Clear( bool freeStorage )
    {
        mLength = 0;
        if( freeStorage )
        {
            mSize = 0;
            delete[] mElements;
            mElements = _null;
        }
    }

    bool IsIndexValid( s32 index ) const { return static_cast<u32>( index ) < mLength; }

    T& operator[]( s32 index )
    {
        LIB_ASSERT( IsIndexValid( index ), L"Common/Array", 102 );
        if( !IsIndexValid( index ) )
            return InvalidElement();
        return mElements[index];
    }

    const T& operator[]( s32 index ) const
    {
        LIB_ASSERT( IsIndexValid( index ), L"Common/Array", 100 );
        if( !IsIndexValid( index ) )
            return InvalidElement();
        return mElements[index];
    }

    T& GetLast()
    {
        LIB_ASSERT( mLength > 0, L"Common/Array", 110 );
        if( mLength == 0 )
            return InvalidElement();
        return mElements[mLength - 1];
    }

    u32 GetLength() const { return mLength; }

    // Capacity: the number of slots in the storage.
    u32 GetSize() const { return mSize; }

private:
    bool IsInStorage( const T* element ) const
    {
        for( u32 i = 0; i < mSize; ++i )
            if( element == &mElements[i] )
                return true;
        return false;
    }

    static T& InvalidElement()
    {
        static T sInvalid{};
        return sInvalid;
    }

    u32 mSize;
    u32 mLength;
    T* mElements;
};

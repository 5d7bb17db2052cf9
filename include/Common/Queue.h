#pragma once

#include "Common/Log.h"
#include "Common/Types.h"

// A first-in, first-out ring buffer of plain values of type T.
//
// Storage: `mSize` + 1 value-initialised (zeroed) slots made with array new;
// slot indexes wrap modulo `mSize` + 1. The queue grows before it would fill
// the spare slot, so `mFront` == `mBack` exactly when it is empty. A full
// queue grows by its current capacity, 16 when it has none; only the
// destructor gives storage back.
//
// Failure: Front on an empty queue is reported as a non-fatal assertion and
// yields the (stale) front slot, or a spare element outside every queue while
// no storage exists.
//
// Thread: no locking; a queue shared between threads needs its owner's lock.
template <class T>
class Queue
{
public:
    Queue() : mSize( 0 ), mLength( 0 ), mFront( 0 ), mBack( 0 ), mElements( _null ) {}

    Queue( const Queue& ) = delete;
    Queue& operator=( const Queue& ) = delete;

    ~Queue() { delete[] mElements; }

    // Appends a copy of element; a full queue grows first. element may be one
    // of this queue's own slots.
    void Push( const T& element )
    {
        if( mLength == mSize )
        {
            // Growing frees the slot that element may refer to.
            T copy( element );
            Grow( mSize );
            mElements[mBack] = copy;
        }
        else
        {
            mElements[mBack] = element;
        }
        ++mLength;
        mBack = ( mBack + 1 ) % ( mSize + 1 );
    }

    // The test that Front makes on the front slot: below the back slot, or
    // within the storage while the run wraps.
    bool IsIndexValid( u32 index ) const
    {
        if( mFront <= mBack )
            return index < mBack;
        return index <= mSize;
    }

    T& Front()
    {
        LIB_ASSERT( IsIndexValid( mFront ), L"Common/Queue", 117 );
        if( mElements == _null )
            return InvalidElement();
        return mElements[mFront];
    }

    // Removes the first element; an empty queue stays as it is.
    void Pop()
    {
        if( mLength != 0 )
        {
            mFront = ( mFront + 1 ) % ( mSize + 1 );
            --mLength;
        }
    }

    u32 GetLength() const { return mLength; }

    // Capacity: the most elements the queue holds before it grows.
    u32 GetSize() const { return mSize; }

    // Adds delta to the capacity (16 when delta is 0) and lays the elements
    // out again in queue order from slot 0.
    void Grow( u32 delta )
    {
        u32 oldSlots = mSize + 1;
        mSize += ( delta == 0 ) ? 16 : delta;
        T* elements = new T[mSize + 1]();
        for( u32 i = 0; i < mLength; ++i )
            elements[i] = mElements[( mFront + i ) % oldSlots];
        delete[] mElements;
        mElements = elements;
        mFront = 0;
        mBack = mLength;
    }

    // Drops every element; capacity and storage stay.
    void Clear()
    {
        mLength = 0;
        mFront = 0;
        mBack = 0;
    }

private:
    static T& InvalidElement()
    {
        static T sInvalid{};
        return sInvalid;
    }

    u32 mSize;
    u32 mLength;
    u32 mFront;
    u32 mBack;
    T* mElements;
};

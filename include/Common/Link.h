#pragma once

#include "Common/Log.h"
#include "Common/Types.h"

// A doubly linked list of nodes of type T. T is the node itself: it holds its
// payload and the links `T* mPrev` and `T* mNext` (null at the ends).
//
// Ownership: nodes are made by the caller with new and belong to the list
// once inserted; Clear (and the destructor) deletes every node.
//
// Walking: from GetHead() along mNext to null.
//
// Failure: inserting a null node is reported as a non-fatal assertion and
// changes nothing.
//
// Thread: no locking; one thread at a time.
template <class T>
class Link
{
public:
    Link() : mHead( _null ), mTail( _null ), mLength( 0 ) {}

    Link( const Link& ) = delete;
    Link& operator=( const Link& ) = delete;

    ~Link() { Clear(); }

    // Links node behind position; position is null only while the list is
    // empty. The list takes node over.
    void InsertAfter( T* position, T* node )
    {
        LIB_ASSERT( node != _null, L"Common/Link", 173 );
        if( node == _null )
            return;

        if( position == _null )
        {
            node->mPrev = _null;
            node->mNext = _null;
            mHead = node;
            mTail = node;
        }
        else
        {
            node->mNext = position->mNext;
            node->mPrev = position;
            position->mNext = node;
            if( node->mNext != _null )
                node->mNext->mPrev = node;
            else
                mTail = node;
        }
        ++mLength;
    }

    // Deletes every node; the list is empty afterwards.
    void Clear()
    {
        while( mHead != _null )
        {
            T* node = mHead;
            mHead = node->mNext;
            delete node;
        }
        mTail = _null;
        mLength = 0;
    }

    T* GetHead() const { return mHead; }
    T* GetTail() const { return mTail; }
    u32 GetLength() const { return mLength; }

private:
    T* mHead;
    T* mTail;
    u32 mLength;
};

#pragma once

#include "Common/Types.h"
#include "Platform/Windows.h"

#include <objbase.h>
#include <oleauto.h>

#include <utility>

// Owns one reference to a COM object: released when the ComPtr goes out of
// scope or takes another pointer. Copies add a reference. Not thread-safe.
template <typename T>
class ComPtr
{
public:
    ComPtr() : mPointer( _null ) {}
    // Takes a new reference (AddRef) to the given object.
    explicit ComPtr( T* pointer ) : mPointer( pointer )
    {
        if( mPointer != _null )
            mPointer->AddRef();
    }
    ComPtr( const ComPtr& other ) : ComPtr( other.mPointer ) {}
    ComPtr( ComPtr&& other ) noexcept : mPointer( other.Detach() ) {}
    ~ComPtr() { Reset(); }

    ComPtr& operator=( const ComPtr& other )
    {
        ComPtr copy( other );
        Swap( copy );
        return *this;
    }
    ComPtr& operator=( ComPtr&& other ) noexcept
    {
        ComPtr moved( std::move( other ) );
        Swap( moved );
        return *this;
    }

    T* Get() const { return mPointer; }
    T* operator->() const { return mPointer; }
    explicit operator bool() const { return mPointer != _null; }

    // Releases the reference held (if any).
    void Reset()
    {
        T* old = mPointer;
        mPointer = _null;
        if( old != _null )
            old->Release();
    }
    // Takes over a reference the caller already owns (no AddRef).
    void Attach( T* pointer )
    {
        Reset();
        mPointer = pointer;
    }
    // Gives the reference up to the caller (no Release).
    T* Detach()
    {
        T* pointer = mPointer;
        mPointer = _null;
        return pointer;
    }
    // Releases the reference held and gives the address of the empty slot,
    // for an out-parameter that returns a new reference.
    T** Receive()
    {
        Reset();
        return &mPointer;
    }
    // An out-parameter of type void** (QueryInterface, QueryService).
    void** ReceiveVoid() { return reinterpret_cast<void**>( Receive() ); }

    // Hands out a new reference through an out-parameter.
    HRESULT CopyTo( T** target ) const
    {
        if( target == _null )
            return E_POINTER;
        *target = mPointer;
        if( mPointer != _null )
            mPointer->AddRef();
        return S_OK;
    }

    // QueryInterface for another interface of the same object.
    template <typename Other>
    HRESULT As( REFIID iid, ComPtr<Other>* target ) const
    {
        if( mPointer == _null )
            return E_POINTER;
        return mPointer->QueryInterface( iid, target->ReceiveVoid() );
    }

    void Swap( ComPtr& other )
    {
        T* pointer = mPointer;
        mPointer = other.mPointer;
        other.mPointer = pointer;
    }

private:
    T* mPointer;
};

// The one IUnknown of the page host's objects: a reference count and a
// QueryInterface that asks the object which of its interfaces answers an
// identifier. An object derives from ComObject<its interfaces...> and writes
// FindInterface; it is created with one reference held by its creator and
// deletes itself when the last reference goes. The count is not atomic:
// window thread only.
#pragma once

#include "Common/Types.h"
#include "Platform/Windows.h"

#include <ole2.h>

template <typename... Interfaces>
class ComObject : public Interfaces...
{
public:
    ComObject() : mReferences( 1 ) {}

    ComObject( const ComObject& ) = delete;
    ComObject& operator=( const ComObject& ) = delete;

    ULONG GetReferenceCount() const { return mReferences; }

    STDMETHODIMP QueryInterface( REFIID iid, void** object ) override
    {
        if( object == _null )
            return E_POINTER;
        *object = FindInterface( iid );
        if( *object == _null )
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }

    STDMETHODIMP_( ULONG ) AddRef() override { return ++mReferences; }

    STDMETHODIMP_( ULONG ) Release() override
    {
        ULONG count = --mReferences;
        if( count == 0 )
            delete this;
        return count;
    }

protected:
    virtual ~ComObject() = default;

    // The interface that answers iid (IID_IUnknown included), cast from this
    // object, or null; no reference is added.
    virtual void* FindInterface( REFIID iid ) = 0;

private:
    ULONG mReferences;
};

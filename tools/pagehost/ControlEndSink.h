// An advise sink that a control holds, through its advise holder, from
// IOleObject::Advise until the control is destroyed: a reference on it beside
// its owner's means the control is still alive, whoever holds it. Created with
// one reference held by its creator. Window thread only.
#pragma once

#include "ComObject.h"

class ControlEndSink final : public ComObject<IAdviseSink>
{
public:
    // True when no control holds the sink any more.
    bool IsControlGone() const { return GetReferenceCount() == 1; }

    STDMETHOD_( void, OnDataChange )( FORMATETC*, STGMEDIUM* ) override {}
    STDMETHOD_( void, OnViewChange )( DWORD, LONG ) override {}
    STDMETHOD_( void, OnRename )( IMoniker* ) override {}
    STDMETHOD_( void, OnSave )() override {}
    STDMETHOD_( void, OnClose )() override {}

private:
    ~ControlEndSink() override = default;
    void* FindInterface( REFIID iid ) override
    {
        if( IsEqualIID( iid, IID_IUnknown ) || IsEqualIID( iid, IID_IAdviseSink ) )
            return static_cast<IAdviseSink*>( this );
        return _null;
    }
};

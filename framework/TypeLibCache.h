// A module's cache of one type library: the library and the type
// information the framework looks up in it (the control's dispatch interface
// and its class). Loaded on first use; given back by AfxDllCanUnloadNow once
// nothing of the module lives any more. Caches are never destroyed: they
// live until the process ends, when COM may be gone already, so the library
// is given back only through Unload. Window thread only.
#pragma once

#include "framework/CCmdTarget.h"
#include "framework/ComPtr.h"

#include <oleauto.h>

class CTypeLibCache
{
public:
    explicit CTypeLibCache( const GUID& libraryID );

    CTypeLibCache( const CTypeLibCache& ) = delete;
    CTypeLibCache& operator=( const CTypeLibCache& ) = delete;

    // The cached library, or null before one is set.
    ITypeLib* GetTypeLib() const { return mTypeLib.Get(); }
    // Takes over one reference of typeLib (null allowed).
    void SetTypeLib( ITypeLib* typeLib );

    // The type information for a GUID, with an added reference for the caller.
    HRESULT GetTypeInfoOfGuid( REFGUID guid, ITypeInfo** typeInfo );

    // Gives back the library.
    void Unload();

    const GUID& GetLibraryID() const { return mLibraryID; }

    // Unload of every cache made by AfxGetTypeLibCache.
    static void UnloadAll();

private:
    GUID mLibraryID;
    ComPtr<ITypeLib> mTypeLib;
    CTypeLibCache* mNext;
    static CTypeLibCache* sFirst;

    friend CTypeLibCache* AfxGetTypeLibCache( const GUID* libraryID );
};

// The module's cache of a type library; made on first request (std::bad_alloc
// without memory), lives until unload.
CTypeLibCache* AfxGetTypeLibCache( const GUID* libraryID );

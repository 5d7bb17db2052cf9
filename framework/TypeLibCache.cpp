#include "framework/TypeLibCache.h"

CTypeLibCache* CTypeLibCache::sFirst = nullptr;

CTypeLibCache::CTypeLibCache( const GUID& libraryID ) : mLibraryID( libraryID ), mTypeLib( nullptr ), mNext( nullptr )
{
}

CTypeLibCache::~CTypeLibCache()
{
    // Caches live until the module unloads; by then COM may be gone, so the
    // library is given back only through Unload, never here.
}

void CTypeLibCache::SetTypeLib( ITypeLib* typeLib )
{
    if( mTypeLib != nullptr )
        mTypeLib->Release();
    mTypeLib = typeLib;
}

HRESULT CTypeLibCache::GetTypeInfoOfGuid( REFGUID guid, ITypeInfo** typeInfo )
{
    if( typeInfo == nullptr )
        return E_POINTER;
    *typeInfo = nullptr;
    if( mTypeLib == nullptr )
        return TYPE_E_CANTLOADLIBRARY;
    return mTypeLib->GetTypeInfoOfGuid( guid, typeInfo );
}

void CTypeLibCache::Unload()
{
    SetTypeLib( nullptr );
}

void CTypeLibCache::UnloadAll()
{
    for( CTypeLibCache* cache = sFirst; cache != nullptr; cache = cache->mNext )
        cache->Unload();
}

CTypeLibCache* AfxGetTypeLibCache( const GUID* libraryID )
{
    if( libraryID == nullptr )
        return nullptr;
    for( CTypeLibCache* cache = CTypeLibCache::sFirst; cache != nullptr; cache = cache->mNext )
    {
        if( IsEqualGUID( cache->mLibraryID, *libraryID ) )
            return cache;
    }
    CTypeLibCache* cache = new( std::nothrow ) CTypeLibCache( *libraryID );
    if( cache != nullptr )
    {
        cache->mNext = CTypeLibCache::sFirst;
        CTypeLibCache::sFirst = cache;
    }
    return cache;
}

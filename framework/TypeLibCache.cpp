#include "framework/TypeLibCache.h"

CTypeLibCache* CTypeLibCache::sFirst = _null;

CTypeLibCache::CTypeLibCache( const GUID& libraryID ) : mLibraryID( libraryID ), mNext( _null ) {}

void CTypeLibCache::SetTypeLib( ITypeLib* typeLib )
{
    mTypeLib.Attach( typeLib );
}

HRESULT CTypeLibCache::GetTypeInfoOfGuid( REFGUID guid, ITypeInfo** typeInfo )
{
    if( typeInfo == _null )
        return E_POINTER;
    *typeInfo = _null;
    if( !mTypeLib )
        return TYPE_E_CANTLOADLIBRARY;
    return mTypeLib->GetTypeInfoOfGuid( guid, typeInfo );
}

void CTypeLibCache::Unload()
{
    mTypeLib.Reset();
}

void CTypeLibCache::UnloadAll()
{
    for( CTypeLibCache* cache = sFirst; cache != _null; cache = cache->mNext )
        cache->Unload();
}

CTypeLibCache* AfxGetTypeLibCache( const GUID* libraryID )
{
    if( libraryID == _null )
        return _null;
    for( CTypeLibCache* cache = CTypeLibCache::sFirst; cache != _null; cache = cache->mNext )
        if( IsEqualGUID( cache->mLibraryID, *libraryID ) )
            return cache;
    CTypeLibCache* cache = new CTypeLibCache( *libraryID );
    cache->mNext = CTypeLibCache::sFirst;
    CTypeLibCache::sFirst = cache;
    return cache;
}

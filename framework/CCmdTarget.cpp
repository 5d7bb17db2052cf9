/*
 * Keeps the reference count of a COM object and finds its interfaces, message handlers and verbs
 * by walking chained static tables. Each walk starts at the map a virtual getter returns, so a
 * derived class's entries are met before its base's. The empty root maps defined here have no
 * base, and a walk that finds nothing stops there. A new object has count 0, so its creator must
 * add a reference before a release can delete it.
 */
#include "framework/CCmdTarget.h"

CCmdTarget* CRuntimeClass::CreateObject() const
{
    return m_pfnCreateObject ? m_pfnCreateObject() : _null;
}

CCmdTarget::CCmdTarget() : mReferences( 0 ) {}

CCmdTarget::~CCmdTarget() = default;

const CRuntimeClass* CCmdTarget::GetRuntimeClass() const
{
    static const CRuntimeClass runtimeClass = { "CCmdTarget", _null };
    return &runtimeClass;
}

DWORD CCmdTarget::ExternalAddRef()
{
    return ++mReferences;
}

DWORD CCmdTarget::ExternalRelease()
{
    // Without this test the count would wrap round to 0xFFFFFFFF.
    if( mReferences == 0 )
        return 0;
    // Kept in a local because the member is gone after the delete.
    DWORD count = --mReferences;
    if( count == 0 )
    {
        // Guards against a destructor that takes and gives back a reference.
        mReferences = 1;
        delete this;
    }
    return count;
}

HRESULT CCmdTarget::ExternalQueryInterface( const void* iid, void** object )
{
    if( object == _null )
        return E_POINTER;
    *object = _null;
    if( iid == _null )
        return E_NOINTERFACE;
    IUnknown* found = InternalGetInterface( *static_cast<const IID*>( iid ) );
    if( found == _null )
        return E_NOINTERFACE;
    ExternalAddRef();
    *object = found;
    return S_OK;
}

IUnknown* CCmdTarget::GetInterface( REFIID iid )
{
    return InternalGetInterface( iid );
}

IUnknown* CCmdTarget::InternalGetInterface( REFIID iid )
{
    for( const InterfaceMap* map = GetInterfaceMap(); map != _null;
         map = map->mGetBaseMap ? map->mGetBaseMap() : _null )
    {
        for( const InterfaceMapEntry* entry = map->mEntries; entry->mIID != _null; ++entry )
            if( IsEqualIID( *entry->mIID, iid ) )
                return entry->mGetInterface( this );
    }
    return _null;
}

const MessageMapEntry* CCmdTarget::FindMessageEntry( UINT message ) const
{
    for( const MessageMap* map = GetMessageMap(); map != _null; map = map->mGetBaseMap ? map->mGetBaseMap() : _null )
    {
        // The end test looks at both handlers, since a verb entry has a null mOnMessage and must
        // not end the table.
        for( const MessageMapEntry* entry = map->mEntries; entry->mOnMessage || entry->mOnVerb; ++entry )
            if( entry->mOnMessage != _null && entry->mMessage == message )
                return entry;
    }
    return _null;
}

const MessageMapEntry* CCmdTarget::FindVerbEntry( LONG verb ) const
{
    // Runs on across maps: if the derived map has two verbs, the base map's first is number 3. A
    // verb of 0 or less matches nothing.
    LONG number = 0;
    for( const MessageMap* map = GetMessageMap(); map != _null; map = map->mGetBaseMap ? map->mGetBaseMap() : _null )
    {
        for( const MessageMapEntry* entry = map->mEntries; entry->mOnMessage || entry->mOnVerb; ++entry )
            if( entry->mOnVerb != _null && ++number == verb )
                return entry;
    }
    return _null;
}

const InterfaceMap* CCmdTarget::GetInterfaceMap() const
{
    return GetThisInterfaceMap();
}

const MessageMap* CCmdTarget::GetMessageMap() const
{
    return GetThisMessageMap();
}

// Derived maps chain to this static function, not to the virtual getter, which would return the
// derived map again.
const InterfaceMap* CCmdTarget::GetThisInterfaceMap()
{
    static const InterfaceMapEntry entries[] = { { _null, _null } };
    static const InterfaceMap map = { _null, entries };
    return &map;
}

const MessageMap* CCmdTarget::GetThisMessageMap()
{
    static const MessageMapEntry entries[] = { { 0, 0, _null, _null } };
    static const MessageMap map = { _null, entries };
    return &map;
}

#include "framework/CCmdTarget.h"

CCmdTarget* CRuntimeClass::CreateObject() const
{
    return m_pfnCreateObject ? m_pfnCreateObject() : nullptr;
}

CCmdTarget::CCmdTarget() : m_dwRef( 0 ) {}

CCmdTarget::~CCmdTarget() = default;

const CRuntimeClass* CCmdTarget::GetRuntimeClass() const
{
    static const CRuntimeClass runtimeClass = { "CCmdTarget", nullptr };
    return &runtimeClass;
}

DWORD CCmdTarget::ExternalAddRef()
{
    return ++m_dwRef;
}

DWORD CCmdTarget::ExternalRelease()
{
    if( m_dwRef == 0 )
        return 0;
    DWORD count = --m_dwRef;
    if( count == 0 )
    {
        // Guards against a destructor that takes and gives back a reference.
        m_dwRef = 1;
        delete this;
    }
    return count;
}

HRESULT CCmdTarget::ExternalQueryInterface( const void* iid, void** object )
{
    if( object == nullptr )
        return E_POINTER;
    *object = nullptr;
    if( iid == nullptr )
        return E_NOINTERFACE;
    IUnknown* found = InternalGetInterface( *static_cast<const IID*>( iid ) );
    if( found == nullptr )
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
    for( const InterfaceMap* map = GetInterfaceMap(); map != nullptr;
         map = map->mGetBaseMap ? map->mGetBaseMap() : nullptr )
    {
        for( const InterfaceMapEntry* entry = map->mEntries; entry->mIID != nullptr; ++entry )
        {
            if( IsEqualIID( *entry->mIID, iid ) )
                return entry->mGetInterface( this );
        }
    }
    return nullptr;
}

const MessageMapEntry* CCmdTarget::FindMessageEntry( UINT message ) const
{
    for( const MessageMap* map = GetMessageMap(); map != nullptr;
         map = map->mGetBaseMap ? map->mGetBaseMap() : nullptr )
    {
        for( const MessageMapEntry* entry = map->mEntries; entry->mOnMessage || entry->mOnVerb; ++entry )
        {
            if( entry->mOnMessage != nullptr && entry->mMessage == message )
                return entry;
        }
    }
    return nullptr;
}

const MessageMapEntry* CCmdTarget::FindVerbEntry( LONG verb ) const
{
    LONG number = 0;
    for( const MessageMap* map = GetMessageMap(); map != nullptr;
         map = map->mGetBaseMap ? map->mGetBaseMap() : nullptr )
    {
        for( const MessageMapEntry* entry = map->mEntries; entry->mOnMessage || entry->mOnVerb; ++entry )
        {
            if( entry->mOnVerb != nullptr && ++number == verb )
                return entry;
        }
    }
    return nullptr;
}

const InterfaceMap* CCmdTarget::GetInterfaceMap() const
{
    return GetThisInterfaceMap();
}

const MessageMap* CCmdTarget::GetMessageMap() const
{
    return GetThisMessageMap();
}

const InterfaceMap* CCmdTarget::GetThisInterfaceMap()
{
    static const InterfaceMapEntry entries[] = { { nullptr, nullptr } };
    static const InterfaceMap map = { nullptr, entries };
    return &map;
}

const MessageMap* CCmdTarget::GetThisMessageMap()
{
    static const MessageMapEntry entries[] = { { 0, 0, nullptr, nullptr } };
    static const MessageMap map = { nullptr, entries };
    return &map;
}

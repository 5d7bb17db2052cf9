// The root of the control framework's COM objects: a reference count, the
// interface map through which QueryInterface finds an object's interfaces,
// the message map through which the control's window reaches its handlers,
// and the run-time class record through which a class factory creates an
// object.
//
// Maps are tables written with macros in the class's source file, one entry a
// line; each map chains to its base class's map, and a lookup walks the
// derived map first:
//
//   BEGIN_INTERFACE_MAP(MyCtrl, COleControl)
//     INTERFACE_PART(MyCtrl, IID_IObjectSafety, ObjSafe)   // member m_xObjSafe
//   END_INTERFACE_MAP()
//
//   BEGIN_MESSAGE_MAP(MyCtrl, COleControl)
//     ON_OLEVERB(AFX_IDS_VERB_PROPERTIES, OnProperties)
//     ON_WM_CREATE()
//     ON_WM_DESTROY()
//   END_MESSAGE_MAP()
//
// The class declaration carries DECLARE_INTERFACE_MAP() and
// DECLARE_MESSAGE_MAP(). A nested interface object is declared with
// BEGIN_INTERFACE_PART / END_INTERFACE_PART and finds its outer object with
// METHOD_PROLOGUE. All objects live in a single-threaded apartment: nothing
// here is locked, and every call comes on the thread that created the object.
#pragma once

#include "Common/Types.h"
#include "Platform/Windows.h"

#include <ole2.h>

#include <cstddef>

// Marks a handler that the message map calls; it means nothing to the compiler.
#define afx_msg

class CCmdTarget;

// What a class factory needs to create an object of a class.
struct CRuntimeClass
{
    const char* m_lpszClassName;
    // Null for a class that cannot be created dynamically.
    CCmdTarget* ( *m_pfnCreateObject )();

    // A new object with reference count 0, or null when the class is not
    // dynamically creatable or memory runs out. The caller owns it.
    CCmdTarget* CreateObject() const;
};

// In the class declaration: a creatable class with a default constructor.
#define DECLARE_DYNCREATE( theClass )           \
public:                                         \
    static const CRuntimeClass class##theClass; \
    static CCmdTarget* CreateObject();          \
    virtual const CRuntimeClass* GetRuntimeClass() const override;

// In the class's source file.
#define IMPLEMENT_DYNCREATE( theClass, baseClass )                                          \
    CCmdTarget* theClass::CreateObject()                                                    \
    {                                                                                       \
        return new theClass;                                                                \
    }                                                                                       \
    const CRuntimeClass theClass::class##theClass = { #theClass, &theClass::CreateObject }; \
    const CRuntimeClass* theClass::GetRuntimeClass() const                                  \
    {                                                                                       \
        return &theClass::class##theClass;                                                  \
    }

#define RUNTIME_CLASS( theClass ) ( &theClass::class##theClass )

// One interface of an object: its identifier and how to reach it from the
// object (a base-class cast or the address of a nested interface object).
struct InterfaceMapEntry
{
    const IID* mIID;
    IUnknown* ( *mGetInterface )( CCmdTarget* target );
};

struct InterfaceMap
{
    const InterfaceMap* ( *mGetBaseMap )(); // null at the root
    const InterfaceMapEntry* mEntries;      // ended by an entry with a null mIID
};

// A window message or an OLE verb and its handler. Message entries have a
// non-zero mMessage and mOnMessage; verb entries have mMessage 0, the string
// resource of the verb's name in mVerbNameId and mOnVerb. Verbs are numbered
// 1, 2, ... in the order of their entries, derived map first.
struct MessageMapEntry
{
    UINT mMessage;
    UINT mVerbNameId;
    LRESULT ( *mOnMessage )( CCmdTarget* target, WPARAM wParam, LPARAM lParam );
    BOOL ( *mOnVerb )( CCmdTarget* target, LPMSG message, HWND parent, LPCRECT rect );
};

struct MessageMap
{
    const MessageMap* ( *mGetBaseMap )();
    const MessageMapEntry* mEntries; // ended by an entry with 0, 0 and null handlers
};

class CCmdTarget
{
public:
    CCmdTarget();
    virtual ~CCmdTarget();

    CCmdTarget( const CCmdTarget& ) = delete;
    CCmdTarget& operator=( const CCmdTarget& ) = delete;

    virtual const CRuntimeClass* GetRuntimeClass() const;

    // The reference count shared by every interface of the object. When it
    // reaches 0 the object deletes itself. Both answer the new count.
    DWORD ExternalAddRef();
    DWORD ExternalRelease();

    // QueryInterface through the interface map; iid points at an IID. On
    // success *object holds an added reference; otherwise it is null and the
    // answer is E_NOINTERFACE (E_POINTER when object is null).
    HRESULT ExternalQueryInterface( const void* iid, void** object );

    // The interface for iid without adding a reference, or null.
    IUnknown* GetInterface( REFIID iid );

    // The number of references held on the object right now.
    DWORD GetReferenceCount() const { return mReferences; }

    // The first message-map entry for a message, or null.
    const MessageMapEntry* FindMessageEntry( UINT message ) const;
    // The entry of verb number verb (1, 2, ...), or null.
    const MessageMapEntry* FindVerbEntry( LONG verb ) const;

    virtual const InterfaceMap* GetInterfaceMap() const;
    virtual const MessageMap* GetMessageMap() const;
    static const InterfaceMap* GetThisInterfaceMap();
    static const MessageMap* GetThisMessageMap();

protected:
    // A lookup that a class can widen beyond its map; the default walks the map.
    virtual IUnknown* InternalGetInterface( REFIID iid );

private:
    DWORD mReferences;
};

// Every kind of map (InterfaceMap, MessageMap, ...) comes with two functions
// of the class: the static GetThis<kind>, the class's own map, and the
// virtual Get<kind>, the map of the object's class. The BEGIN_ macro of a
// kind defines Get<kind> and opens the body of GetThis<kind>.
#define DECLARE_MAP_FUNCTIONS( mapKind )      \
public:                                       \
    static const mapKind* GetThis##mapKind(); \
    virtual const mapKind* Get##mapKind() const override;

#define MAP_FUNCTIONS( mapKind, theClass )        \
    const mapKind* theClass::Get##mapKind() const \
    {                                             \
        return theClass::GetThis##mapKind();      \
    }                                             \
    const mapKind* theClass::GetThis##mapKind()

#define DECLARE_INTERFACE_MAP() DECLARE_MAP_FUNCTIONS( InterfaceMap )

#define BEGIN_INTERFACE_MAP( theClass, baseClass ) \
    MAP_FUNCTIONS( InterfaceMap, theClass )        \
    {                                              \
        typedef theClass ThisClass;                \
        typedef baseClass TheBaseClass;            \
        static const InterfaceMapEntry entries[] = {
// An interface reached through the nested object m_x<localClass>.
#define INTERFACE_PART( theClass, iid, localClass ) \
    { &iid, []( CCmdTarget* target ) -> IUnknown* { return &static_cast<theClass*>( target )->m_x##localClass; } },

// An interface that the class inherits.
#define INTERFACE_BASE( theClass, iid, interfaceType )                           \
    { &iid, []( CCmdTarget* target ) -> IUnknown* {                              \
         return static_cast<interfaceType*>( static_cast<theClass*>( target ) ); \
     } },

#define END_INTERFACE_MAP()                                                          \
    {                                                                                \
        _null, _null                                                                 \
    }                                                                                \
    }                                                                                \
    ;                                                                                \
    (void)sizeof( ThisClass );                                                       \
    static const InterfaceMap map = { &TheBaseClass::GetThisInterfaceMap, entries }; \
    return &map;                                                                     \
    }

#define DECLARE_MESSAGE_MAP() DECLARE_MAP_FUNCTIONS( MessageMap )

#define BEGIN_MESSAGE_MAP( theClass, baseClass ) \
    MAP_FUNCTIONS( MessageMap, theClass )        \
    {                                            \
        typedef theClass ThisClass;              \
        typedef baseClass TheBaseClass;          \
        static const MessageMapEntry entries[] = {
// int OnCreate( LPCREATESTRUCT ): 0 to go on, -1 to fail the window's creation.
#define ON_WM_CREATE()                                                                                       \
    { WM_CREATE, 0,                                                                                          \
      []( CCmdTarget* target, WPARAM, LPARAM lParam ) -> LRESULT                                             \
      { return static_cast<ThisClass*>( target )->OnCreate( reinterpret_cast<LPCREATESTRUCT>( lParam ) ); }, \
      _null },

// void OnDestroy().
#define ON_WM_DESTROY()                                   \
    { WM_DESTROY, 0,                                      \
      []( CCmdTarget* target, WPARAM, LPARAM ) -> LRESULT \
      {                                                   \
          static_cast<ThisClass*>( target )->OnDestroy(); \
          return 0;                                       \
      },                                                  \
      _null },

// BOOL handler( LPMSG, HWND, LPCRECT ) for a verb named by string resource idsVerbName.
#define ON_OLEVERB( idsVerbName, memberFxn )                                                              \
    { 0, idsVerbName, _null, []( CCmdTarget* target, LPMSG message, HWND parent, LPCRECT rect ) -> BOOL { \
         return static_cast<ThisClass*>( target )->memberFxn( message, parent, rect );                    \
     } },

#define END_MESSAGE_MAP()                                                        \
    {                                                                            \
        0, 0, _null, _null                                                       \
    }                                                                            \
    }                                                                            \
    ;                                                                            \
    (void)sizeof( ThisClass );                                                   \
    static const MessageMap map = { &TheBaseClass::GetThisMessageMap, entries }; \
    return &map;                                                                 \
    }

// A nested object implementing one interface for its outer class; its
// QueryInterface, AddRef and Release are declared here and written by the
// outer class (usually with IMPLEMENT_INTERFACE_PART_IUNKNOWN, handing on to
// the External* operations).
#define BEGIN_INTERFACE_PART( localClass, baseInterface ) \
    class X##localClass : public baseInterface            \
    {                                                     \
    public:                                               \
        STDMETHOD_( ULONG, AddRef )() override;           \
        STDMETHOD_( ULONG, Release )() override;          \
        STDMETHOD( QueryInterface )( REFIID iid, void** object ) override;

#define END_INTERFACE_PART( localClass ) \
    }                                    \
    m_x##localClass;                     \
    friend class X##localClass;

// Inside a method of a nested interface object: pThis is the outer object,
// found from the nested object's position inside it.
#define METHOD_PROLOGUE( theClass, localClass )                                                                   \
    _Pragma( "GCC diagnostic push" ) _Pragma( "GCC diagnostic ignored \"-Winvalid-offsetof\"" ) theClass* pThis = \
        reinterpret_cast<theClass*>( reinterpret_cast<BYTE*>( this ) - offsetof( theClass, m_x##localClass ) );   \
    _Pragma( "GCC diagnostic pop" )( void ) pThis;

#define METHOD_PROLOGUE_EX( theClass, localClass ) METHOD_PROLOGUE( theClass, localClass )

// Defines QueryInterface, AddRef and Release of a class that derives from
// CCmdTarget and from the COM interfaces it implements: the object's own
// reference count and interface map.
#define IMPLEMENT_TARGET_IUNKNOWN( theClass )                          \
    STDMETHODIMP theClass::QueryInterface( REFIID iid, void** object ) \
    {                                                                  \
        return ExternalQueryInterface( &iid, object );                 \
    }                                                                  \
    STDMETHODIMP_( ULONG ) theClass::AddRef()                          \
    {                                                                  \
        return ExternalAddRef();                                       \
    }                                                                  \
    STDMETHODIMP_( ULONG ) theClass::Release()                         \
    {                                                                  \
        return ExternalRelease();                                      \
    }

// Defines QueryInterface, AddRef and Release of a nested interface object
// (BEGIN_INTERFACE_PART): those of its outer object.
#define IMPLEMENT_INTERFACE_PART_IUNKNOWN( theClass, localClass )                     \
    STDMETHODIMP theClass::X##localClass::QueryInterface( REFIID iid, void** object ) \
    {                                                                                 \
        METHOD_PROLOGUE( theClass, localClass )                                       \
        return pThis->ExternalQueryInterface( &iid, object );                         \
    }                                                                                 \
    STDMETHODIMP_( ULONG ) theClass::X##localClass::AddRef()                          \
    {                                                                                 \
        METHOD_PROLOGUE( theClass, localClass )                                       \
        return pThis->ExternalAddRef();                                               \
    }                                                                                 \
    STDMETHODIMP_( ULONG ) theClass::X##localClass::Release()                         \
    {                                                                                 \
        METHOD_PROLOGUE( theClass, localClass )                                       \
        return pThis->ExternalRelease();                                              \
    }

#pragma once

#include "Common/Array.h"
#include "Common/String.h"
#include "Common/StringPtr.h"
#include "Common/Types.h"

// A named, typed value with two optional attached nodes and an ordered list
// of children. Copies are deep: a node owns the text or block in its value
// slot (types kText and kBinary only), its attached nodes and its children.
//
// Layout: the page-script bridge receives nodes built by the game loader
// library, another module of this process, so the fields below are fixed
// byte for byte (88 bytes on x86-64; see the static_asserts at the end).
// Do not add, remove or reorder fields.
//
// Storage: texts and blocks in the value slot are made with new[] and released
// with delete[], nodes with new and delete. A node that another module filled
// is released here with this module's C runtime heap, so both sides must use
// the same runtime for those blocks.
//
// Types: the setters fill only a node that already has their type; only the
// constructors, Clear (to kNone) and Copy (to the source's type) set mType.
// Codes without handling of their own keep their eight-byte slot as it is.
//
// Failure: nothing is reported; allocation failure is the allocator's.
// Thread: a node and all it owns belong to one thread at a time.
class ValueNode
{
public:
    static constexpr u32 kNone = 0;
    static constexpr u32 kBool = 2;
    static constexpr u32 kInt = 6;
    static constexpr u32 kMarker = 10; // the attached node "#"
    static constexpr u32 kFloat = 12;
    static constexpr u32 kDouble = 13;
    static constexpr u32 kBinary = 14;
    static constexpr u32 kText = 15;
    static constexpr u32 kAttached = 128; // the other attached node
    // The flag of a type code that asks the name-and-type constructor for
    // attached nodes.
    static constexpr u32 kAttachFlag = 0x100;

    // The eight-byte value slot; which member is meaningful follows mType.
    union Value
    {
        u8 mBytes[8];
        u8 mBool;       // kBool: 0 or 1 in the first byte
        s32 mInt;       // kInt: the first four bytes
        float mFloat;   // kFloat
        double mDouble; // kDouble
        u8* mBinary;    // kBinary: mBinarySize bytes, null when empty
        wchar_t* mText; // kText: 0-terminated, null for the empty text
        s64 mRaw;       // all eight bytes
    };

    // Type kNone, slot 0.
    ValueNode();
    // Type kText holding a copy of text (null or "" leave the slot null).
    explicit ValueNode( StringPtr text );
    explicit ValueNode( const wchar_t* text );
    // Type kInt.
    explicit ValueNode( s32 number );
    // Type kBool.
    explicit ValueNode( bool flag );
    // A named node of the given type. A type with kAttachFlag gets the
    // attached node "#" of type kMarker; if its low byte is also 128 it gets
    // an unnamed attached node of type kAttached too.
    ValueNode( StringPtr name, u32 type );
    // Deep copies.
    ValueNode( const ValueNode& source );
    ValueNode& operator=( const ValueNode& source );
    ~ValueNode();

    // Replaces the block of a kBinary node with a copy of size bytes of data
    // (size 0 or null data leave the slot null and mBinarySize 0). Does
    // nothing to a node of another type.
    void SetBinary( const void* data, u32 size );

    // Replaces the text of a kText node with a copy of text ("" leaves the
    // slot null). Does nothing to a node of another type.
    void SetString( StringPtr text );

    // Releases everything the node owns and makes it a kNone node with an
    // empty name. The children's storage is kept for reuse.
    void Clear();

    // Deep assignment: Clear, then a copy of the source at every depth.
    // Copying a node onto itself changes nothing; the source may also be a
    // node that this one owns at any depth, or one that owns this node.
    void Copy( const ValueNode& source );

    // kFloat and kDouble: truncated toward zero to 32 bits and widened with
    // the sign; NaN and values outside the 32-bit range give -2147483648.
    // kText, 16 and kAttached: 0. Any other type: the slot's eight bytes.
    s64 ToInt() const;

    String mName;
    u32 mType;
    Value mValue;
    u32 mBinarySize;
    double mAuxValue;
    u8 mAuxFlag;
    ValueNode* mAuxNode1;
    ValueNode* mAuxNode2;
    Array<ValueNode*> mChildren;

private:
    // True when node is one of this node's attached nodes or children, at
    // any depth.
    bool Holds( const ValueNode& node ) const;
    void ReleaseValue();
    void ReleaseNodes();
};

#if defined( _WIN64 ) || defined( __x86_64__ )
static_assert( sizeof( String ) == 16, "String is part of the shared node layout" );
static_assert( offsetof( String, mBuffer ) == 0 && offsetof( String, mLength ) == 8 && offsetof( String, mSize ) == 12,
               "String is part of the shared node layout" );
static_assert( sizeof( Array<ValueNode*> ) == 16, "Array is part of the shared node layout" );
static_assert( offsetof( ValueNode, mName ) == 0, "shared node layout" );
static_assert( offsetof( ValueNode, mType ) == 16, "shared node layout" );
static_assert( offsetof( ValueNode, mValue ) == 24, "shared node layout" );
static_assert( offsetof( ValueNode, mBinarySize ) == 32, "shared node layout" );
static_assert( offsetof( ValueNode, mAuxValue ) == 40, "shared node layout" );
static_assert( offsetof( ValueNode, mAuxFlag ) == 48, "shared node layout" );
static_assert( offsetof( ValueNode, mAuxNode1 ) == 56, "shared node layout" );
static_assert( offsetof( ValueNode, mAuxNode2 ) == 64, "shared node layout" );
static_assert( offsetof( ValueNode, mChildren ) == 72, "shared node layout" );
static_assert( sizeof( ValueNode ) == 88, "nodes are laid end to end at a stride of 88 bytes" );
#endif

#include "Common/ValueNode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace
{

template <typename T>
T At( const ValueNode& node, u32 offset )
{
    T value;
    std::memcpy( &value, reinterpret_cast<const u8*>( &node ) + offset, sizeof( T ) );
    return value;
}

std::wstring TextOf( const ValueNode& node )
{
    return node.mValue.mText != _null ? std::wstring( node.mValue.mText ) : std::wstring();
}

ValueNode* Child( const ValueNode& node, u32 index )
{
    return node.mChildren[static_cast<s32>( index )];
}

} // namespace

// The game loader library reads and writes nodes by these offsets.
TEST( ValueNodeTest, SharedLayoutHoldsTheFieldsAtTheirOffsets )
{
    ValueNode node( StringPtr( L"name" ), ValueNode::kBinary );
    const u8 bytes[] = { 1, 2, 3 };
    node.SetBinary( bytes, sizeof( bytes ) );
    node.mChildren.Add( new ValueNode( 7 ) );

    EXPECT_EQ( At<const wchar_t*>( node, 0 ), node.mName.mBuffer );
    EXPECT_EQ( At<u32>( node, 8 ), 4u );
    EXPECT_EQ( At<u32>( node, 12 ), node.mName.mSize );
    EXPECT_EQ( At<u32>( node, 16 ), ValueNode::kBinary );
    EXPECT_EQ( At<const u8*>( node, 24 ), node.mValue.mBinary );
    EXPECT_EQ( At<u32>( node, 32 ), 3u );
    EXPECT_EQ( At<u32>( node, 72 ), 16u );
    EXPECT_EQ( At<u32>( node, 76 ), 1u );
    ValueNode* const* children = At<ValueNode* const*>( node, 80 );
    ASSERT_NE( children, _null );
    EXPECT_EQ( children[0]->mType, ValueNode::kInt );

    ValueNode empty;
    EXPECT_EQ( At<const void*>( empty, 80 ), _null );
    EXPECT_EQ( At<u32>( empty, 12 ), 0u );
}

TEST( ValueNodeTest, ConstructorsSetTypeAndValue )
{
    ValueNode none;
    EXPECT_EQ( none.mType, ValueNode::kNone );
    EXPECT_EQ( none.mValue.mRaw, 0 );
    EXPECT_EQ( none.mName.Length(), 0u );

    for( const wchar_t* empty : { static_cast<const wchar_t*>( _null ), L"" } )
    {
        ValueNode text( empty );
        EXPECT_EQ( text.mType, ValueNode::kText );
        EXPECT_EQ( text.mValue.mText, _null );
    }

    const wchar_t source[] = L"abc";
    ValueNode text( source );
    EXPECT_EQ( text.mType, ValueNode::kText );
    EXPECT_NE( text.mValue.mText, source );
    EXPECT_EQ( TextOf( text ), L"abc" );
    EXPECT_EQ( ValueNode( String( L"xy" ) ).mType, ValueNode::kText );

    ValueNode number( -5 );
    EXPECT_EQ( number.mType, ValueNode::kInt );
    EXPECT_EQ( static_cast<s32>( number.ToInt() ), -5 );

    ValueNode flag( true );
    EXPECT_EQ( flag.mType, ValueNode::kBool );
    EXPECT_EQ( flag.mValue.mBool, 1 );
    EXPECT_EQ( flag.ToInt() & 0xFF, 1 );
    EXPECT_EQ( ValueNode( false ).mValue.mBool, 0 );
}

TEST( ValueNodeTest, NameAndTypeConstructorAttachesNodesForTheFlag )
{
    struct Case
    {
        u32 type;
        bool marker;
        bool attached;
    };
    const Case cases[] = {
        { 0x180, true, true },
        { 0x105, true, false },
        { 0x80, false, false },
        { 0x0F, false, false },
    };
    for( const Case& c : cases )
    {
        SCOPED_TRACE( c.type );
        ValueNode node( StringPtr( L"node" ), c.type );
        EXPECT_TRUE( node.mName == L"node" );
        EXPECT_EQ( node.mType, c.type );
        EXPECT_EQ( node.mValue.mRaw, 0 );
        ASSERT_EQ( node.mAuxNode2 != _null, c.marker );
        ASSERT_EQ( node.mAuxNode1 != _null, c.attached );
        if( c.marker )
        {
            EXPECT_TRUE( node.mAuxNode2->mName == L"#" );
            EXPECT_EQ( node.mAuxNode2->mType, ValueNode::kMarker );
            EXPECT_EQ( node.mAuxNode2->mAuxNode2, _null );
        }
        if( c.attached )
        {
            EXPECT_EQ( node.mAuxNode1->mName.Length(), 0u );
            EXPECT_EQ( node.mAuxNode1->mType, ValueNode::kAttached );
            EXPECT_EQ( node.mAuxNode1->mAuxNode1, _null );
        }
    }
}

TEST( ValueNodeTest, SettersFillOnlyTheirOwnType )
{
    ValueNode number( 6 );
    number.SetString( StringPtr( L"text" ) );
    EXPECT_EQ( number.mType, ValueNode::kInt );
    EXPECT_EQ( number.ToInt() & 0xFFFFFFFF, 6 );

    ValueNode text( L"abc" );
    text.mBinarySize = 77;
    const u8 bytes[] = { 1, 2, 3 };
    text.SetBinary( bytes, sizeof( bytes ) );
    EXPECT_EQ( TextOf( text ), L"abc" );
    EXPECT_EQ( text.mBinarySize, 77u );

    text.SetString( StringPtr( L"longer text" ) );
    EXPECT_EQ( TextOf( text ), L"longer text" );
    // Setting a node's own text again must not read released storage.
    text.SetString( StringPtr( text.mValue.mText ) );
    EXPECT_EQ( TextOf( text ), L"longer text" );
    text.SetString( StringPtr( L"" ) );
    EXPECT_EQ( text.mValue.mText, _null );

    ValueNode binary( StringPtr( L"" ), ValueNode::kBinary );
    binary.SetBinary( bytes, sizeof( bytes ) );
    ASSERT_NE( binary.mValue.mBinary, _null );
    EXPECT_NE( binary.mValue.mBinary, bytes );
    EXPECT_EQ( binary.mBinarySize, 3u );
    EXPECT_EQ( std::memcmp( binary.mValue.mBinary, bytes, 3 ), 0 );
    binary.SetBinary( binary.mValue.mBinary, 2 );
    EXPECT_EQ( binary.mBinarySize, 2u );
    EXPECT_EQ( std::memcmp( binary.mValue.mBinary, bytes, 2 ), 0 );
    binary.SetBinary( bytes, 0 );
    EXPECT_EQ( binary.mValue.mBinary, _null );
    EXPECT_EQ( binary.mBinarySize, 0u );
    binary.SetBinary( _null, 5 );
    EXPECT_EQ( binary.mValue.mBinary, _null );
    EXPECT_EQ( binary.mBinarySize, 0u );
}

TEST( ValueNodeTest, ToIntByType )
{
    auto withFloat = []( float value )
    {
        ValueNode node( StringPtr( L"" ), ValueNode::kFloat );
        node.mValue.mFloat = value;
        return node.ToInt();
    };
    auto withDouble = []( double value )
    {
        ValueNode node( StringPtr( L"" ), ValueNode::kDouble );
        node.mValue.mDouble = value;
        return node.ToInt();
    };
    const s64 lowest = -2147483647LL - 1;
    EXPECT_EQ( withFloat( 2.9f ), 2 );
    EXPECT_EQ( withFloat( -2.9f ), -2 );
    EXPECT_EQ( withFloat( 3.0e10f ), lowest );
    EXPECT_EQ( withFloat( std::numeric_limits<float>::quiet_NaN() ), lowest );
    EXPECT_EQ( withDouble( 3.0e10 ), lowest );
    EXPECT_EQ( withDouble( -3.0e10 ), lowest );
    EXPECT_EQ( withDouble( 2147483647.9 ), 2147483647 );
    EXPECT_EQ( withDouble( -2147483648.0 ), lowest );
    EXPECT_EQ( withDouble( -1.5 ), -1 );
    EXPECT_EQ( withDouble( std::nan( "" ) ), lowest );

    EXPECT_EQ( ValueNode( L"123" ).ToInt(), 0 );
    for( u32 type : { 16u, ValueNode::kAttached } )
    {
        ValueNode node( StringPtr( L"" ), type );
        node.mValue.mRaw = 99;
        EXPECT_EQ( node.ToInt(), 0 );
    }
    ValueNode other( StringPtr( L"" ), 5 );
    other.mValue.mRaw = 0x123456789LL;
    EXPECT_EQ( other.ToInt(), 0x123456789LL );
}

TEST( ValueNodeTest, ClearKeepsTheChildrenStorage )
{
    ValueNode node( StringPtr( L"name" ), ValueNode::kText | ValueNode::kAttachFlag );
    for( s32 i = 0; i < 3; ++i )
        node.mChildren.Add( new ValueNode( i ) );
    node.mChildren.Add( _null );
    node.mAuxValue = 1.5;
    node.mAuxFlag = 1;

    node.Clear();
    EXPECT_EQ( node.mType, ValueNode::kNone );
    EXPECT_EQ( node.mValue.mRaw, 0 );
    EXPECT_EQ( node.mName.mSize, 0u );
    EXPECT_EQ( node.mBinarySize, 0u );
    EXPECT_EQ( node.mAuxValue, 0.0 );
    EXPECT_EQ( node.mAuxFlag, 0 );
    EXPECT_EQ( node.mAuxNode2, _null );
    EXPECT_EQ( node.mChildren.GetLength(), 0u );
    EXPECT_EQ( node.mChildren.GetSize(), 16u );
}

TEST( ValueNodeTest, CopyIsDeepAndOutlivesItsSource )
{
    const u32 type = ValueNode::kAttachFlag | ValueNode::kAttached;
    ValueNode copy( L"old text" );
    copy.mChildren.Add( new ValueNode( L"old child" ) );
    copy.mChildren.Add( new ValueNode( 1 ) );
    copy.mChildren.Add( new ValueNode( 2 ) );
    {
        ValueNode source( StringPtr( L"root" ), type );
        source.mValue.mRaw = 0x0102;
        source.mAuxValue = 2.5;
        source.mAuxFlag = 1;
        ValueNode* child = new ValueNode( L"child" );
        child->mChildren.Add( new ValueNode( 42 ) );
        source.mChildren.Add( child );

        copy.Copy( source );
        EXPECT_NE( copy.mName.mBuffer, source.mName.mBuffer );
        EXPECT_NE( Child( copy, 0 ), child );
        EXPECT_NE( Child( *Child( copy, 0 ), 0 ), Child( *child, 0 ) );
        EXPECT_NE( Child( copy, 0 )->mValue.mText, child->mValue.mText );
        EXPECT_NE( copy.mAuxNode2, source.mAuxNode2 );
        EXPECT_NE( copy.mAuxNode1, source.mAuxNode1 );
    }
    EXPECT_TRUE( copy.mName == L"root" );
    EXPECT_EQ( copy.mType, type );
    EXPECT_EQ( copy.mValue.mRaw, 0x0102 );
    EXPECT_EQ( copy.mAuxValue, 2.5 );
    EXPECT_EQ( copy.mAuxFlag, 1 );
    ASSERT_NE( copy.mAuxNode2, _null );
    EXPECT_TRUE( copy.mAuxNode2->mName == L"#" );
    ASSERT_NE( copy.mAuxNode1, _null );
    EXPECT_EQ( copy.mAuxNode1->mType, ValueNode::kAttached );
    // Only what the source held: its one child, not the three old ones.
    ASSERT_EQ( copy.mChildren.GetLength(), 1u );
    ValueNode* child = Child( copy, 0 );
    EXPECT_EQ( TextOf( *child ), L"child" );
    ASSERT_EQ( child->mChildren.GetLength(), 1u );
    EXPECT_EQ( Child( *child, 0 )->ToInt() & 0xFFFFFFFF, 42 );
}

TEST( ValueNodeTest, CopyByTypeAndOntoItself )
{
    ValueNode text( L"abc" );
    ValueNode emptyText( L"" );
    ValueNode number( -7 );
    ValueNode target;
    target.Copy( text );
    EXPECT_EQ( TextOf( target ), L"abc" );
    EXPECT_NE( target.mValue.mText, text.mValue.mText );
    target.Copy( emptyText );
    EXPECT_EQ( target.mType, ValueNode::kText );
    EXPECT_EQ( target.mValue.mText, _null );
    target.Copy( number );
    EXPECT_EQ( target.mType, ValueNode::kInt );
    EXPECT_EQ( target.mValue.mInt, -7 );

    ValueNode binary( StringPtr( L"" ), ValueNode::kBinary );
    const u8 bytes[] = { 5, 6 };
    binary.SetBinary( bytes, sizeof( bytes ) );
    target.Copy( binary );
    EXPECT_EQ( target.mType, ValueNode::kBinary );
    ASSERT_EQ( target.mBinarySize, 2u );
    EXPECT_NE( target.mValue.mBinary, binary.mValue.mBinary );
    EXPECT_EQ( std::memcmp( target.mValue.mBinary, bytes, 2 ), 0 );

    text.Copy( text );
    EXPECT_EQ( TextOf( text ), L"abc" );
}

namespace
{

// A tree as text: name, type, text or number, attached nodes and children.
std::wstring Describe( const ValueNode& node )
{
    std::wstring text = std::wstring( node.mName.Str() ) + L":" + std::to_wstring( node.mType ) + L"=";
    text += node.mType == ValueNode::kText ? TextOf( node ) : std::to_wstring( node.mValue.mRaw );
    if( node.mAuxNode2 != _null )
        text += L" #" + Describe( *node.mAuxNode2 );
    text += L" (";
    for( u32 i = 0; i < node.mChildren.GetLength(); ++i )
        text += Child( node, i ) != _null ? Describe( *Child( node, i ) ) + L" " : L"null ";
    return text + L")";
}

// root ( a ( a1 a2 ) b ), b with the attached node "#".
ValueNode* MakeTree()
{
    ValueNode* root = new ValueNode( StringPtr( L"root" ), ValueNode::kText );
    root->SetString( L"r" );
    ValueNode* a = new ValueNode( L"a" );
    a->mChildren.Add( new ValueNode( 1 ) );
    a->mChildren.Add( new ValueNode( L"a2" ) );
    root->mChildren.Add( a );
    root->mChildren.Add( new ValueNode( StringPtr( L"b" ), ValueNode::kInt | ValueNode::kAttachFlag ) );
    return root;
}

} // namespace

TEST( ValueNodeTest, CopyFromANodeOfTheSameTree )
{
    struct Case
    {
        const char* name;
        ValueNode* ( *target )( ValueNode& root );
        const ValueNode* ( *source )( ValueNode& root );
    };
    const Case cases[] = {
        { "root from its child", []( ValueNode& r ) { return &r; },
          []( ValueNode& r ) -> const ValueNode* { return Child( r, 0 ); } },
        { "root from a grandchild", []( ValueNode& r ) { return &r; },
          []( ValueNode& r ) -> const ValueNode* { return Child( *Child( r, 0 ), 1 ); } },
        { "a child from its own attached node", []( ValueNode& r ) { return Child( r, 1 ); },
          []( ValueNode& r ) -> const ValueNode* { return Child( r, 1 )->mAuxNode2; } },
        { "a child from the root", []( ValueNode& r ) { return Child( r, 0 ); },
          []( ValueNode& r ) -> const ValueNode* { return &r; } },
        { "a grandchild from the root", []( ValueNode& r ) { return Child( *Child( r, 0 ), 0 ); },
          []( ValueNode& r ) -> const ValueNode* { return &r; } },
        { "a child from its sibling", []( ValueNode& r ) { return Child( r, 1 ); },
          []( ValueNode& r ) -> const ValueNode* { return Child( r, 0 ); } },
    };
    for( const Case& c : cases )
    {
        ValueNode* root = MakeTree();
        const std::wstring expected = Describe( *c.source( *root ) );
        ValueNode* target = c.target( *root );
        target->Copy( *c.source( *root ) );
        EXPECT_EQ( Describe( *target ), expected ) << c.name;
        delete root;
    }
}

// The page-script arguments are an Array of nodes held by value.
TEST( ValueNodeTest, ArrayOfNodesHoldsDeepCopies )
{
    Array<ValueNode> arguments;
    {
        ValueNode text( L"hello" );
        arguments.Add( text );
        arguments.Add( ValueNode( 3 ) );
    }
    ASSERT_EQ( arguments.GetLength(), 2u );
    EXPECT_EQ( TextOf( arguments[0] ), L"hello" );
    EXPECT_EQ( arguments[1].mValue.mInt, 3 );
}

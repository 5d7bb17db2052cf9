#include "Common/ValueNode.h"

#include "Common/Memory.h"

#include <cmath>

ValueNode::ValueNode()
    : mType( kNone ), mBinarySize( 0 ), mAuxValue( 0.0 ), mAuxFlag( 0 ), mAuxNode1( _null ), mAuxNode2( _null )
{
    mValue.mRaw = 0;
}

ValueNode::ValueNode( StringPtr text ) : ValueNode()
{
    mType = kText;
    SetString( text );
}

ValueNode::ValueNode( const wchar_t* text ) : ValueNode( StringPtr( text ) ) {}

ValueNode::ValueNode( s32 number ) : ValueNode()
{
    mType = kInt;
    mValue.mInt = number;
}

ValueNode::ValueNode( bool flag ) : ValueNode()
{
    mType = kBool;
    mValue.mBool = flag ? 1 : 0;
}

ValueNode::ValueNode( StringPtr name, u32 type ) : ValueNode()
{
    mName.Copy( name, String::kWholeText );
    mType = type;
    if( ( type & kAttachFlag ) != 0 )
    {
        mAuxNode2 = new ValueNode( StringPtr( L"#" ), kMarker );
        if( ( type & 0xFF ) == kAttached )
            mAuxNode1 = new ValueNode( StringPtr( L"" ), kAttached );
    }
}

ValueNode::ValueNode( const ValueNode& source ) : ValueNode()
{
    Copy( source );
}

ValueNode& ValueNode::operator=( const ValueNode& source )
{
    Copy( source );
    return *this;
}

ValueNode::~ValueNode()
{
    ReleaseValue();
    ReleaseNodes();
    // The children's storage and the name go with their own destructors.
}

void ValueNode::ReleaseValue()
{
    if( mType == kText )
        delete[] mValue.mText;
    else if( mType == kBinary )
        delete[] mValue.mBinary;
}

void ValueNode::ReleaseNodes()
{
    delete mAuxNode2;
    mAuxNode2 = _null;
    delete mAuxNode1;
    mAuxNode1 = _null;
    for( u32 i = 0; i < mChildren.GetLength(); ++i )
        delete mChildren[static_cast<s32>( i )];
}

void ValueNode::SetBinary( const void* data, u32 size )
{
    if( mType != kBinary )
        return;

    // Nodes also arrive from another module; a null block with a size is
    // read as an empty block rather than copied from.
    if( data == _null )
        size = 0;

    // The new block is made before the old one goes, in case data lies in it.
    u8* block = _null;
    if( size != 0 )
    {
        block = new u8[size];
        Memory::MemCpy( block, data, size );
    }
    delete[] mValue.mBinary;
    mValue.mBinary = block;
    mBinarySize = size;
}

void ValueNode::SetString( StringPtr text )
{
    if( mType != kText )
        return;

    // The new copy is made before the old one goes, in case text is it.
    wchar_t* copy = _null;
    if( text != L"" )
    {
        copy = new wchar_t[text.Length() + 1];
        StringPtr::CopyString( copy, text, StringPtr::kWholeText );
    }
    delete[] mValue.mText;
    mValue.mText = copy;
}

void ValueNode::Clear()
{
    ReleaseValue();
    mName.Copy( StringPtr( L"" ), String::kWholeText );
    mType = kNone;
    mValue.mRaw = 0;
    mBinarySize = 0;
    mAuxValue = 0.0;
    mAuxFlag = 0;
    ReleaseNodes();
    mChildren.Clear( false );
}

void ValueNode::Copy( const ValueNode& source )
{
    if( &source == this )
        return;

    // Clearing would free a source that this node owns, and copying a
    // source that owns this node would read this node while it is rebuilt:
    // either way the copy is made apart first.
    if( Holds( source ) || source.Holds( *this ) )
    {
        const ValueNode apart( source );
        Copy( apart );
        return;
    }

    Clear();
    mName.Copy( StringPtr( source.mName.mBuffer ), source.mName.mLength );
    mType = source.mType;
    mValue.mRaw = 0;
    mBinarySize = source.mBinarySize;
    mAuxValue = source.mAuxValue;
    mAuxFlag = source.mAuxFlag;

    if( mType == kText )
        SetString( StringPtr( source.mValue.mText ) );
    else if( mType == kBinary )
        SetBinary( source.mValue.mBinary, source.mBinarySize );
    else
        mValue = source.mValue;

    if( source.mAuxNode2 != _null )
        mAuxNode2 = new ValueNode( *source.mAuxNode2 );
    if( source.mAuxNode1 != _null )
        mAuxNode1 = new ValueNode( *source.mAuxNode1 );

    for( u32 i = 0; i < source.mChildren.GetLength(); ++i )
    {
        const ValueNode* child = source.mChildren[static_cast<s32>( i )];
        ValueNode* copy = child != _null ? new ValueNode( *child ) : _null;
        mChildren.Add( copy );
    }
}

bool ValueNode::Holds( const ValueNode& node ) const
{
    const ValueNode* const attached[2] = { mAuxNode1, mAuxNode2 };
    for( const ValueNode* child : attached )
        if( child != _null && ( child == &node || child->Holds( node ) ) )
            return true;
    for( u32 i = 0; i < mChildren.GetLength(); ++i )
    {
        const ValueNode* child = mChildren[static_cast<s32>( i )];
        if( child != _null && ( child == &node || child->Holds( node ) ) )
            return true;
    }
    return false;
}

// The 32-bit truncation of the processor's conversion: NaN and values
// outside the range give the lowest value.
static s64 TruncateTo32( double value )
{
    if( std::isnan( value ) || value <= -2147483649.0 || value >= 2147483648.0 )
        return -2147483647 - 1;
    return static_cast<s32>( value );
}

s64 ValueNode::ToInt() const
{
    switch( mType )
    {
        case kFloat:
            return TruncateTo32( mValue.mFloat );
        case kDouble:
            return TruncateTo32( mValue.mDouble );
        case kText:
        case 16:
        case kAttached:
            return 0;
        default:
            return mValue.mRaw;
    }
}

// The page-script bridge against a test script object that records what it
// receives and answers with a chosen VARIANT: both conversion tables, the
// argument order, unknown names, and argument blocks as outside code may
// build them.
#include "ScriptBridge.h"

#include "PageBrowser.h"
#include "PageScript.h"
#include "PageSite.h"

#include <gtest/gtest.h>
#include <urlmon.h>

#include <string>
#include <vector>

namespace
{
constexpr DISPID kFunctionId = 17;

// A page's script object that knows one function name.
class TestScript final : public IDispatch
{
public:
    explicit TestScript( const wchar_t* known ) : mKnown( known ) { VariantInit( &mAnswer ); }
    ~TestScript()
    {
        VariantClear( &mAnswer );
        for( VARIANT& received : mReceived )
            VariantClear( &received );
    }

    STDMETHOD( QueryInterface )( REFIID iid, void** object ) override
    {
        if( IsEqualIID( iid, IID_IUnknown ) || IsEqualIID( iid, IID_IDispatch ) )
        {
            *object = static_cast<IDispatch*>( this );
            AddRef();
            return S_OK;
        }
        *object = _null;
        return E_NOINTERFACE;
    }
    STDMETHOD_( ULONG, AddRef )() override { return ++mReferences; }
    STDMETHOD_( ULONG, Release )() override { return --mReferences; }
    STDMETHOD( GetTypeInfoCount )( UINT* count ) override
    {
        *count = 0;
        return S_OK;
    }
    STDMETHOD( GetTypeInfo )( UINT, LCID, ITypeInfo** ) override { return E_NOTIMPL; }
    STDMETHOD( GetIDsOfNames )( REFIID iid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids ) override
    {
        mNameLocale = lcid;
        mNameIidIsNull = IsEqualIID( iid, IID_NULL );
        mNameCount = count;
        if( count != 1 || mKnown != names[0] )
        {
            ids[0] = DISPID_UNKNOWN;
            return DISP_E_UNKNOWNNAME;
        }
        ids[0] = kFunctionId;
        return S_OK;
    }
    STDMETHOD( Invoke )
    ( DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
      UINT* argumentError ) override
    {
        ++mInvokes;
        mInvokeId = id;
        mInvokeLocale = lcid;
        mInvokeFlags = flags;
        mInvokeIidIsNull = IsEqualIID( iid, IID_NULL );
        mNamedArguments = params->cNamedArgs;
        mNoExtras = exception == _null && argumentError == _null && result != _null;
        for( UINT i = 0; i < params->cArgs; ++i )
        {
            VARIANT copy;
            VariantInit( &copy );
            VariantCopy( &copy, &params->rgvarg[i] );
            mReceived.push_back( copy );
        }
        if( mFail )
            return E_FAIL;
        if( result != _null )
            VariantCopy( result, &mAnswer );
        return S_OK;
    }

    std::wstring mKnown;
    VARIANT mAnswer;
    bool mFail = false;
    ULONG mReferences = 1;
    LCID mNameLocale = 0xFFFF;
    bool mNameIidIsNull = false;
    UINT mNameCount = 0;
    int mInvokes = 0;
    DISPID mInvokeId = 0;
    LCID mInvokeLocale = 0xFFFF;
    WORD mInvokeFlags = 0;
    bool mInvokeIidIsNull = false;
    UINT mNamedArguments = 99;
    bool mNoExtras = false;
    std::vector<VARIANT> mReceived; // in dispatch order: the last parameter first
};

ValueNode MakeNode( u32 type, s64 raw )
{
    ValueNode node( StringPtr( L"argument" ), type );
    node.mValue.mRaw = raw;
    return node;
}

ValueNode MakeFloat( float value )
{
    ValueNode node( StringPtr( L"" ), ValueNode::kFloat );
    node.mValue.mFloat = value;
    return node;
}

ValueNode MakeDouble( double value )
{
    ValueNode node( StringPtr( L"" ), ValueNode::kDouble );
    node.mValue.mDouble = value;
    return node;
}

// What one VARIANT holds, as text, so that table rows compare in one line.
std::wstring Describe( const VARIANT& value )
{
    switch( V_VT( &value ) )
    {
        case VT_BOOL:
            return V_BOOL( &value ) == VARIANT_TRUE    ? L"bool:true"
                   : V_BOOL( &value ) == VARIANT_FALSE ? L"bool:false"
                                                       : L"bool:?";
        case VT_INT:
            return L"int:" + std::to_wstring( V_INT( &value ) );
        case VT_BSTR:
            return L"text:" + std::wstring( V_BSTR( &value ) == _null ? L"(null)" : V_BSTR( &value ),
                                            SysStringLen( V_BSTR( &value ) ) );
        case VT_NULL:
            return L"null";
        default:
            return L"vt:" + std::to_wstring( V_VT( &value ) );
    }
}

std::wstring Describe( const ValueNode& node )
{
    std::wstring name = node.mName.Str();
    switch( node.mType )
    {
        case ValueNode::kBool:
            return name + L"bool:" + std::to_wstring( node.mValue.mBool );
        case ValueNode::kInt:
            return name + L"int:" + std::to_wstring( node.mValue.mInt );
        case ValueNode::kText:
            return name + L"text:" + ( node.mValue.mText == _null ? L"(null)" : node.mValue.mText );
        default:
            return name + L"type:" + std::to_wstring( node.mType );
    }
}

// A block as outside code lays it out, with claims of its own choosing.
struct RawBlock
{
    u32 mSize;
    u32 mLength;
    ValueNode* mElements;
    ValueNode* mResult;
};
static_assert( sizeof( RawBlock ) == sizeof( ScriptCallArgs ), "the block's layout" );

ScriptCallArgs* AsBlock( RawBlock& block )
{
    return reinterpret_cast<ScriptCallArgs*>( &block );
}

class ScriptBridgeTest : public ::testing::Test
{
protected:
    TestScript mScript{ L"gameFunction" };
};

TEST_F( ScriptBridgeTest, ArgumentsArriveConvertedByType )
{
    struct Case
    {
        ValueNode node;
        const wchar_t* expected;
    };
    ValueNode emptyText( StringPtr( L"" ), ValueNode::kText );
    ValueNode binary( StringPtr( L"" ), ValueNode::kBinary );
    binary.SetBinary( "abc", 3 );
    const Case cases[] = {
        { MakeNode( ValueNode::kBool, 1 ), L"bool:true" },
        { MakeNode( ValueNode::kBool, 0x7F ), L"bool:true" },
        { MakeNode( ValueNode::kBool, 0x100 ), L"bool:false" }, // only the stored byte counts
        { ValueNode( static_cast<s32>( 7 ) ), L"int:7" },
        { ValueNode( static_cast<s32>( -7 ) ), L"int:-7" },
        { MakeNode( 4, 0x100000005LL ), L"int:5" }, // the low 32 bits
        { MakeNode( 9, -3 ), L"int:-3" },
        { MakeFloat( 2.9f ), L"int:2" },
        { MakeFloat( -2.9f ), L"int:-2" },
        { MakeDouble( 123456.99 ), L"int:123456" },
        { ValueNode( L"a text" ), L"text:a text" },
        { emptyText, L"text:" },
        { binary, L"null" },
        { MakeNode( 0, 1 ), L"null" },
        { MakeNode( 1, 1 ), L"null" },
        { MakeNode( 3, 1 ), L"null" },
        { MakeNode( 16, 1 ), L"null" },
        { MakeNode( 128, 1 ), L"null" },
        { MakeNode( 0x7777, 1 ), L"null" },
    };
    for( const Case& c : cases )
    {
        VARIANT argument;
        ToScriptArgument( c.node, &argument );
        EXPECT_EQ( Describe( argument ), c.expected ) << "type " << c.node.mType;
        VariantClear( &argument );
    }
}

TEST_F( ScriptBridgeTest, PageFunctionReceivesArgumentsLastFirst )
{
    ScriptCallArgs args;
    args.mArguments.Add( ValueNode( true ) );
    args.mArguments.Add( ValueNode( static_cast<s32>( 7 ) ) );
    args.mArguments.Add( ValueNode( L"third" ) );
    CallScriptFunction( &mScript, L"gameFunction", &args );

    ASSERT_EQ( mScript.mInvokes, 1 );
    ASSERT_EQ( mScript.mReceived.size(), 3u );
    // The dispatch array holds the arguments in block order; its first
    // element is the function's last parameter, so f( "third", 7, true ).
    EXPECT_EQ( Describe( mScript.mReceived[0] ), L"bool:true" );
    EXPECT_EQ( Describe( mScript.mReceived[1] ), L"int:7" );
    EXPECT_EQ( Describe( mScript.mReceived[2] ), L"text:third" );
    EXPECT_EQ( mScript.mInvokeId, kFunctionId );
    EXPECT_EQ( mScript.mNameLocale, static_cast<LCID>( 0x800 ) );
    EXPECT_EQ( mScript.mInvokeLocale, 0u );
    EXPECT_EQ( mScript.mInvokeFlags, DISPATCH_METHOD );
    EXPECT_TRUE( mScript.mNameIidIsNull );
    EXPECT_TRUE( mScript.mInvokeIidIsNull );
    EXPECT_EQ( mScript.mNameCount, 1u );
    EXPECT_EQ( mScript.mNamedArguments, 0u );
    EXPECT_TRUE( mScript.mNoExtras );
    EXPECT_EQ( mScript.mReferences, 1u ) << "the script's reference came back";
}

TEST_F( ScriptBridgeTest, ResultIsStoredByType )
{
    struct Case
    {
        VARTYPE type;
        s64 value;
        const wchar_t* text;
        const wchar_t* expected;
    };
    const Case cases[] = {
        { VT_BOOL, VARIANT_TRUE, _null, L"bool:1" },
        { VT_BOOL, 1, _null, L"bool:1" },
        { VT_BOOL, VARIANT_FALSE, _null, L"bool:0" },
        { VT_INT, -5, _null, L"int:-5" },
        { VT_I4, 42, _null, L"int:42" },
        { VT_I8, 0x100000007LL, _null, L"int:7" },
        { VT_I8, -1, _null, L"int:-1" },
        { VT_BSTR, 0, L"answer", L"text:answer" },
        { VT_BSTR, 0, _null, L"text:(null)" }, // a null BSTR gives the empty text
        { VT_EMPTY, 0, _null, L"keeptext:before" },
        { VT_R8, 0, _null, L"keeptext:before" },
        { VT_NULL, 0, _null, L"keeptext:before" },
        { VT_UI4, 9, _null, L"keeptext:before" },
    };
    for( const Case& c : cases )
    {
        VariantClear( &mScript.mAnswer );
        V_VT( &mScript.mAnswer ) = c.type;
        if( c.type == VT_BOOL )
            V_BOOL( &mScript.mAnswer ) = static_cast<VARIANT_BOOL>( c.value );
        else if( c.type == VT_INT )
            V_INT( &mScript.mAnswer ) = static_cast<INT>( c.value );
        else if( c.type == VT_I4 )
            V_I4( &mScript.mAnswer ) = static_cast<LONG>( c.value );
        else if( c.type == VT_I8 )
            V_I8( &mScript.mAnswer ) = c.value;
        else if( c.type == VT_R8 )
            V_R8( &mScript.mAnswer ) = 2.5;
        else if( c.type == VT_UI4 )
            V_UI4( &mScript.mAnswer ) = 9;
        else if( c.type == VT_BSTR )
            V_BSTR( &mScript.mAnswer ) = c.text == _null ? _null : SysAllocString( c.text );

        ValueNode result( StringPtr( L"keep" ), ValueNode::kText );
        result.SetString( StringPtr( L"before" ) );
        ScriptCallArgs args;
        args.mResult = &result;
        CallScriptFunction( &mScript, L"gameFunction", &args );
        EXPECT_EQ( Describe( result ), c.expected ) << "VARIANT type " << c.type;
    }
}

TEST_F( ScriptBridgeTest, TextResultEndsAtItsFirstNullCharacter )
{
    V_VT( &mScript.mAnswer ) = VT_BSTR;
    V_BSTR( &mScript.mAnswer ) = SysAllocStringLen( L"ab\0cd", 5 );
    ValueNode result;
    ScriptCallArgs args;
    args.mResult = &result;
    CallScriptFunction( &mScript, L"gameFunction", &args );
    EXPECT_EQ( Describe( result ), L"text:ab" );
}

TEST_F( ScriptBridgeTest, CallsThatEndBeforeOrWithoutAResult )
{
    V_VT( &mScript.mAnswer ) = VT_I4;
    V_I4( &mScript.mAnswer ) = 5;
    struct Case
    {
        const wchar_t* name;
        bool withResult;
        bool fail;
        int invokes;
        const wchar_t* result;
    };
    const Case cases[] = {
        { L"undefinedFunction", true, false, 0, L"keepint:1" }, // nothing is called
        { L"GAMEFUNCTION", true, false, 0, L"keepint:1" },      // names are the script's to match
        { L"gameFunction", false, false, 1, L"keepint:1" },     // the result is dropped
        { L"gameFunction", true, true, 1, L"keepint:1" },       // a failing call leaves it
        { L"gameFunction", true, false, 1, L"int:5" },
    };
    for( const Case& c : cases )
    {
        mScript.mInvokes = 0;
        mScript.mFail = c.fail;
        ValueNode result( StringPtr( L"keep" ), ValueNode::kInt );
        result.mValue.mInt = 1;
        ScriptCallArgs args;
        args.mArguments.Add( ValueNode( L"x" ) );
        args.mResult = c.withResult ? &result : _null;
        CallScriptFunction( &mScript, c.name, &args );
        EXPECT_EQ( mScript.mInvokes, c.invokes ) << c.name;
        EXPECT_EQ( Describe( result ), c.result ) << c.name;
    }
    EXPECT_EQ( mScript.mReferences, 1u );
}

TEST_F( ScriptBridgeTest, OutsideBlocksAreReadOnlyAsFarAsTheyHold )
{
    ValueNode nodes[2] = { ValueNode( static_cast<s32>( 1 ) ), ValueNode( static_cast<s32>( 2 ) ) };
    ValueNode nullText( StringPtr( L"" ), ValueNode::kText );
    ValueNode strange = MakeNode( 0xDEAD, 1 );
    ValueNode odd[2] = { nullText, strange };
    ValueNode result;

    struct Case
    {
        const char* what;
        RawBlock block;
        bool nullBlock;
        std::vector<std::wstring> received;
    };
    const Case cases[] = {
        { "null block", {}, true, {} },
        { "zero arguments", { 0, 0, _null, &result }, false, {} },
        { "capacity but no arguments", { 2, 0, nodes, _null }, false, {} },
        { "length larger than the capacity", { 2, 1000, nodes, _null }, false, { L"int:1", L"int:2" } },
        { "length without storage", { 5, 5, _null, _null }, false, {} },
        { "null text pointer and an unknown type", { 2, 2, odd, _null }, false, { L"text:", L"null" } },
    };
    for( const Case& c : cases )
    {
        for( VARIANT& received : mScript.mReceived )
            VariantClear( &received );
        mScript.mReceived.clear();
        mScript.mInvokes = 0;
        RawBlock block = c.block;
        CallScriptFunction( &mScript, L"gameFunction", c.nullBlock ? _null : AsBlock( block ) );
        EXPECT_EQ( mScript.mInvokes, 1 ) << c.what;
        std::vector<std::wstring> received;
        for( const VARIANT& argument : mScript.mReceived )
            received.push_back( Describe( argument ) );
        EXPECT_EQ( received, c.received ) << c.what;
    }
}

TEST_F( ScriptBridgeTest, ArgumentCountNeverExceedsWhatTheBlockHolds )
{
    ValueNode nodes[3];
    struct Case
    {
        RawBlock block;
        u32 expected;
    };
    const Case cases[] = {
        { { 3, 3, nodes, _null }, 3 }, { { 3, 1, nodes, _null }, 1 },          { { 3, 0xFFFFFFFF, nodes, _null }, 3 },
        { { 0, 3, nodes, _null }, 0 }, { { 0xFFFFFFFF, 2, _null, _null }, 0 },
    };
    for( const Case& c : cases )
    {
        RawBlock block = c.block;
        EXPECT_EQ( GetScriptArgumentCount( AsBlock( block ) ), c.expected );
    }
    EXPECT_EQ( GetScriptArgumentCount( _null ), 0u );
}

// A client site that has a URL moniker for its container and no services.
class UrlSite final : public IOleClientSite
{
public:
    explicit UrlSite( const wchar_t* url ) : mURL( url == _null ? L"" : url ), mHasURL( url != _null ) {}

    STDMETHOD( QueryInterface )( REFIID iid, void** object ) override
    {
        if( IsEqualIID( iid, IID_IUnknown ) || IsEqualIID( iid, IID_IOleClientSite ) )
        {
            *object = static_cast<IOleClientSite*>( this );
            AddRef();
            return S_OK;
        }
        *object = _null;
        return E_NOINTERFACE;
    }
    STDMETHOD_( ULONG, AddRef )() override { return ++mReferences; }
    STDMETHOD_( ULONG, Release )() override { return --mReferences; }
    STDMETHOD( SaveObject )() override { return S_OK; }
    STDMETHOD( GetMoniker )( DWORD assign, DWORD which, IMoniker** moniker ) override
    {
        mAssign = assign;
        mWhich = which;
        *moniker = _null;
        if( !mHasURL )
            return E_FAIL;
        return CreateURLMonikerEx( _null, mURL.c_str(), moniker, URL_MK_UNIFORM );
    }
    STDMETHOD( GetContainer )( IOleContainer** container ) override
    {
        *container = _null;
        return E_NOINTERFACE;
    }
    STDMETHOD( ShowObject )() override { return S_OK; }
    STDMETHOD( OnShowWindow )( BOOL ) override { return S_OK; }
    STDMETHOD( RequestNewObjectLayout )() override { return E_NOTIMPL; }

    std::wstring mURL;
    bool mHasURL;
    ULONG mReferences = 1;
    DWORD mAssign = 0;
    DWORD mWhich = 0;
};

TEST_F( ScriptBridgeTest, PageURLIsCutAtTheSizeLessOne )
{
    const wchar_t* url = L"http://127.0.0.1:8080/games/page.html";
    const std::wstring whole = url;
    struct Case
    {
        u32 size;
        std::wstring expected;
    };
    const Case cases[] = {
        { 1, L"" },
        { 5, L"http" },
        { static_cast<u32>( whole.size() ), whole.substr( 0, whole.size() - 1 ) },
        { static_cast<u32>( whole.size() + 1 ), whole },
        { 200, whole },
    };
    UrlSite site( url );
    for( const Case& c : cases )
    {
        std::vector<wchar_t> buffer( 256, L'#' );
        CopyPageURL( &site, buffer.data(), c.size );
        EXPECT_EQ( std::wstring( buffer.data() ), c.expected ) << "size " << c.size;
        EXPECT_EQ( buffer[c.size], L'#' ) << "nothing written past the size, size " << c.size;
    }
    EXPECT_EQ( site.mAssign, static_cast<DWORD>( OLEGETMONIKER_TEMPFORUSER ) );
    EXPECT_EQ( site.mWhich, static_cast<DWORD>( OLEWHICHMK_CONTAINER ) );
    EXPECT_EQ( site.mReferences, 1u );
}

TEST_F( ScriptBridgeTest, PageURLLeavesTheBufferWithoutSiteMonikerOrSize )
{
    UrlSite noMoniker( _null );
    UrlSite withURL( L"http://127.0.0.1/page.html" );
    struct Case
    {
        IOleClientSite* site;
        u32 size;
    };
    const Case cases[] = { { _null, 10 }, { &noMoniker, 10 }, { &withURL, 0 } };
    for( const Case& c : cases )
    {
        wchar_t buffer[16] = L"untouched";
        CopyPageURL( c.site, buffer, c.size );
        EXPECT_STREQ( buffer, L"untouched" );
    }
}

TEST_F( ScriptBridgeTest, SiteWithoutServicesCallsNothing )
{
    UrlSite site( L"http://127.0.0.1/page.html" );
    EXPECT_FALSE( GetPageScript( &site ) );
    EXPECT_FALSE( GetPageScript( _null ) );
    CallPageScript( &site, L"gameFunction", _null );
    EXPECT_EQ( site.mReferences, 1u );
}
// The whole walk, from a page host's site to functions of real page script
// running in the JScript engine.
class PageScriptBridgeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ( OleInitialize( _null ), S_OK );
        mScript.Attach( new PageScript( _null, L"bridge" ) );
        std::wstring error;
        ASSERT_TRUE( mScript->Start( { L"function combine( a, b, c ) { return a + '|' + b + '|' + c; }"
                                       L"function yes() { return true; }"
                                       L"function answer() { return 42; }"
                                       L"function large() { return 4294967298; }"
                                       L"function half() { return 0.5; }"
                                       L"function nothing() {}"
                                       L"function kinds( a, b, c ) { return typeof a + typeof b + typeof c; }"
                                       L"function logged() { pagehost.log( 'logged ran' ); return 42; }"
                                       L"function counted( a, b, c ) { pagehost.log( 'counted' );"
                                       L"  return a + '|' + b + '|' + c; }" },
                                     error ) );
        mDocument.Attach( new PageDocument( mScript.Get() ) );
        mBrowser.Attach( new PageBrowser( mDocument.Get() ) );
        mFrame.Attach( new PageFrame( _null ) );
        mSite.Attach( new PageSite( _null, RECT{ 0, 0, 10, 10 }, L"http://127.0.0.1/page.html", mFrame.Get() ) );
        mSite->SetBrowser( mBrowser.Get() );
    }

    void TearDown() override
    {
        mSite->SetBrowser( _null );
        mScript->Stop();
        EXPECT_EQ( mSite->GetReferenceCount(), 1u );
        EXPECT_EQ( mBrowser->GetReferenceCount(), 1u );
        mSite.Reset();
        mFrame.Reset();
        mBrowser.Reset();
        mDocument.Reset();
        EXPECT_EQ( mScript->GetReferenceCount(), 1u );
        mScript.Reset();
        OleUninitialize();
    }

    ComPtr<PageScript> mScript;
    ComPtr<PageDocument> mDocument;
    ComPtr<PageBrowser> mBrowser;
    ComPtr<PageFrame> mFrame;
    ComPtr<PageSite> mSite;
};

TEST_F( PageScriptBridgeTest, PageFunctionsAnswerThroughTheSite )
{
    struct Case
    {
        const wchar_t* function;
        std::vector<ValueNode> arguments;
        const wchar_t* expected;
    };
    const Case cases[] = {
        { L"combine",
          { ValueNode( true ), ValueNode( static_cast<s32>( 7 ) ), ValueNode( L"text" ) },
          L"text:text|7|true" },
        { L"combine", { MakeFloat( -2.9f ), MakeFloat( 2.9f ), ValueNode( L"" ) }, L"text:|2|-2" },
        { L"kinds",
          { MakeNode( ValueNode::kBinary, 0 ), ValueNode( false ), ValueNode( L"t" ) },
          L"text:stringbooleanobject" }, // a binary argument arrives as null
        { L"yes", {}, L"bool:1" },
        { L"answer", {}, L"int:42" },
        { L"large", {}, L"keepint:1" }, // the engine answers a fraction-free double: not taken
        { L"half", {}, L"keepint:1" },
        { L"nothing", {}, L"keepint:1" },
        { L"notDefined", {}, L"keepint:1" },
    };
    for( const Case& c : cases )
    {
        ValueNode result( StringPtr( L"keep" ), ValueNode::kInt );
        result.mValue.mInt = 1;
        ScriptCallArgs args;
        for( const ValueNode& argument : c.arguments )
            args.mArguments.Add( argument );
        args.mResult = &result;
        CallPageScript( mSite.Get(), c.function, &args );
        EXPECT_EQ( Describe( result ), c.expected ) << c.function;
    }
    // Without a block the function runs and its answer is dropped.
    CallPageScript( mSite.Get(), L"logged", _null );
    EXPECT_EQ( mScript->GetLogLines(), std::vector<std::wstring>{ L"logged ran" } );
}

// Nodes in the image that holds the plug-in's code: a sender of another
// process may name them.
ValueNode sImageResult;
wchar_t sImageBuffer[64] = L"image";

// A call of another thread: what it names is read through checks and within
// limits, and its result is written only into memory of this process's own.
TEST_F( PageScriptBridgeTest, CallsOfAnotherThreadReachThePageOnlyThroughChecks )
{
    const wchar_t* const nowhere = reinterpret_cast<const wchar_t*>( 0x10 );
    const std::wstring longName( kSenderNameLimit + 1, L'c' );
    std::vector<ValueNode> many( kSenderArgumentLimit + 1, ValueNode( static_cast<s32>( 1 ) ) );
    ValueNode textNowhere( StringPtr( L"text" ), ValueNode::kText );
    struct Case
    {
        const char* mName;
        const wchar_t* mFunction;
        RawBlock mBlock;
        bool mCalled;
    };
    ValueNode good[3] = { ValueNode( true ), ValueNode( static_cast<s32>( 7 ) ), ValueNode( L"text" ) };
    ValueNode badText[1] = { ValueNode( L"text" ) };
    ValueNode* heapResult = new ValueNode;
    // Whatever a node held before is its owner's: it is made anew, not freed.
    ValueNode* heldResult = new ValueNode( L"held before" );
    wchar_t* heldText = heldResult->mValue.mText;
    const Case cases[] = {
        { "arguments and a result", L"counted", { 3, 3, good, heapResult }, true },
        { "a result node that held a text", L"counted", { 3, 3, good, heldResult }, true },
        { "a result node in the image", L"counted", { 3, 3, good, &sImageResult }, true },
        { "a result node nowhere", L"counted", { 3, 3, good, reinterpret_cast<ValueNode*>( 0x10 ) }, true },
        { "a name nowhere", nowhere, { 3, 3, good, _null }, false },
        { "a name over the limit", longName.c_str(), { 0, 0, _null, _null }, false },
        { "arguments nowhere", L"counted", { 3, 3, reinterpret_cast<ValueNode*>( 0x10 ), _null }, false },
        { "more arguments than the limit",
          L"counted",
          { kSenderArgumentLimit + 1, kSenderArgumentLimit + 1, many.data(), _null },
          false },
        { "a text nowhere", L"counted", { 1, 1, badText, _null }, false },
    };
    badText[0].mValue.mText = const_cast<wchar_t*>( nowhere );
    for( const Case& c : cases )
    {
        SCOPED_TRACE( c.mName );
        const size_t before = mScript->GetLogLines().size();
        RawBlock block = c.mBlock;
        CallPageScriptForSender( mSite.Get(), c.mFunction, AsBlock( block ) );
        EXPECT_EQ( mScript->GetLogLines().size(), before + ( c.mCalled ? 1 : 0 ) );
    }
    EXPECT_EQ( Describe( *heapResult ), L"text:text|7|true" );
    EXPECT_EQ( Describe( *heldResult ), L"text:text|7|true" );
    EXPECT_EQ( Describe( sImageResult ), L"type:0" ) << "the image is not written";
    badText[0].mValue.mText = _null;
    delete heapResult;
    delete heldResult;
    delete[] heldText;

    // Without a block the function is called by the name that was read.
    const size_t before = mScript->GetLogLines().size();
    CallPageScriptForSender( mSite.Get(), L"logged", _null );
    EXPECT_EQ( mScript->GetLogLines().size(), before + 1 );
}

TEST_F( PageScriptBridgeTest, ThePageURLGoesToAnotherThreadOnlyIntoItsOwnMemory )
{
    std::vector<wchar_t> heap( 64, L'#' );
    CopyPageURLForSender( mSite.Get(), heap.data(), 64 );
    EXPECT_STREQ( heap.data(), L"http://127.0.0.1/page.html" );
    std::vector<wchar_t> cut( 8, L'#' );
    CopyPageURLForSender( mSite.Get(), cut.data(), 5 );
    EXPECT_STREQ( cut.data(), L"http" );
    CopyPageURLForSender( mSite.Get(), sImageBuffer, 64 );
    EXPECT_STREQ( sImageBuffer, L"image" );
    CopyPageURLForSender( mSite.Get(), reinterpret_cast<wchar_t*>( 0x10 ), 64 );
}
} // namespace

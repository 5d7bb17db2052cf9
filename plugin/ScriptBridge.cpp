#include "ScriptBridge.h"

#include "Platform/UniqueHandle.h"
#include "SenderMemory.h"
#include "framework/ScopedVariant.h"

#include <exdisp.h>
#include <mshtml.h>
#include <servprov.h>

#include <cstddef>
#include <cstring>
#include <memory>
#include <new>

namespace
{
// Texts that COM hands out with CoTaskMemAlloc.
typedef UniqueHandle<NullInvalidTraits<LPOLESTR, &CoTaskMemFree>> UniqueTaskMemoryText;

// The dispatch argument array of one call: every element is cleared (its BSTR
// freed) when the array goes. The count is what the sender's block holds
// (GetScriptArgumentCount), and a VARIANT takes no more room than the node it
// is made from, so the array is never larger than the sender's own.
class ScriptArguments
{
public:
    explicit ScriptArguments( u32 count ) : mCount( count ), mArguments( count == 0 ? _null : new VARIANT[count] )
    {
        for( u32 i = 0; i < mCount; ++i )
            VariantInit( &mArguments[i] );
    }
    ~ScriptArguments()
    {
        for( u32 i = 0; i < mCount; ++i )
            VariantClear( &mArguments[i] );
    }
    ScriptArguments( const ScriptArguments& ) = delete;
    ScriptArguments& operator=( const ScriptArguments& ) = delete;

    VARIANT* Get() const { return mArguments.get(); }
    u32 GetCount() const { return mCount; }

private:
    u32 mCount;
    std::unique_ptr<VARIANT[]> mArguments;
};
static_assert( sizeof( VARIANT ) <= sizeof( ValueNode ), "an argument takes no more room than its node" );

// The argument array as the sender laid it out (Array<ValueNode>'s fields),
// read so that a block's claims can be checked before an element is touched.
struct ArgumentArrayLayout
{
    u32 mSize;
    u32 mLength;
    const ValueNode* mElements;
};
static_assert( sizeof( ArgumentArrayLayout ) == sizeof( Array<ValueNode> ), "the argument array's layout" );

// The number of elements the bridge reads: mLength, within the capacity,
// none without storage.
u32 ReadableCount( const ArgumentArrayLayout& arguments )
{
    if( arguments.mElements == _null )
        return 0;
    return arguments.mLength < arguments.mSize ? arguments.mLength : arguments.mSize;
}

ArgumentArrayLayout ReadArgumentArray( const ScriptCallArgs& args )
{
    ArgumentArrayLayout layout;
    std::memcpy( &layout, &args.mArguments, sizeof( layout ) );
    return layout;
}

bool IsNumericType( u32 type )
{
    return type >= 4 && type <= 13;
}
} // namespace

void ToScriptArgument( const ValueNode& node, VARIANT* argument )
{
    VariantInit( argument );
    if( node.mType == ValueNode::kBool )
    {
        V_VT( argument ) = VT_BOOL;
        V_BOOL( argument ) = node.mValue.mBytes[0] != 0 ? VARIANT_TRUE : VARIANT_FALSE;
    }
    else if( IsNumericType( node.mType ) )
    {
        V_VT( argument ) = VT_INT;
        V_INT( argument ) = static_cast<INT>( static_cast<u32>( node.ToInt() ) );
    }
    else if( node.mType == ValueNode::kText )
    {
        V_VT( argument ) = VT_BSTR;
        V_BSTR( argument ) = SysAllocString( node.mValue.mText != _null ? node.mValue.mText : L"" );
    }
    else
    {
        V_VT( argument ) = VT_NULL;
    }
}

bool StoreScriptResult( const VARIANT& result, ValueNode* node )
{
    if( node == _null )
        return false;
    switch( V_VT( &result ) )
    {
        case VT_BOOL:
            node->Clear();
            node->Copy( ValueNode( V_BOOL( &result ) != 0 ) );
            return true;
        case VT_INT:
            node->Clear();
            node->Copy( ValueNode( static_cast<s32>( V_INT( &result ) ) ) );
            return true;
        case VT_I4:
            node->Clear();
            node->Copy( ValueNode( static_cast<s32>( V_I4( &result ) ) ) );
            return true;
        case VT_I8:
            node->Clear();
            node->Copy( ValueNode( static_cast<s32>( static_cast<u32>( V_I8( &result ) ) ) ) );
            return true;
        case VT_BSTR:
            // A BSTR may hold null characters; the node keeps the text up to the first.
            node->Clear();
            node->Copy(
                ValueNode( V_BSTR( &result ) != _null ? static_cast<const wchar_t*>( V_BSTR( &result ) ) : L"" ) );
            return true;
        default:
            return false;
    }
}

u32 GetScriptArgumentCount( const ScriptCallArgs* args )
{
    return args == _null ? 0 : ReadableCount( ReadArgumentArray( *args ) );
}

ComPtr<IDispatch> GetPageScript( IOleClientSite* site )
{
    ComPtr<IDispatch> script;
    if( site == _null )
        return script;
    ComPtr<IServiceProvider> siteServices;
    if( FAILED( site->QueryInterface( IID_IServiceProvider, siteServices.ReceiveVoid() ) ) || !siteServices )
        return script;
    ComPtr<IServiceProvider> browserServices;
    HRESULT result =
        siteServices->QueryService( kTopLevelBrowserService, IID_IServiceProvider, browserServices.ReceiveVoid() );
    siteServices.Reset();
    if( FAILED( result ) || !browserServices )
        return script;
    ComPtr<IWebBrowser2> browser;
    result = browserServices->QueryService( kWebBrowserAppService, IID_IWebBrowser2, browser.ReceiveVoid() );
    browserServices.Reset();
    if( FAILED( result ) || !browser )
        return script;
    ComPtr<IDispatch> documentDispatch;
    result = browser->get_Document( documentDispatch.Receive() );
    browser.Reset();
    if( FAILED( result ) || !documentDispatch )
        return script;
    ComPtr<IHTMLDocument> document;
    result = documentDispatch.As( IID_IHTMLDocument, &document );
    documentDispatch.Reset();
    if( FAILED( result ) || !document )
        return script;
    if( FAILED( document->get_Script( script.Receive() ) ) )
        script.Reset();
    return script;
}

void CallScriptFunction( IDispatch* script, const wchar_t* name, ScriptCallArgs* args )
{
    if( script == _null || name == _null )
        return;
    // Held for the whole call: the page function may close the page and with
    // it whatever else refers to its script.
    ComPtr<IDispatch> held( script );
    LPOLESTR names[1] = { const_cast<LPOLESTR>( name ) };
    DISPID id = DISPID_UNKNOWN;
    if( FAILED( held->GetIDsOfNames( IID_NULL, names, 1, LOCALE_SYSTEM_DEFAULT, &id ) ) )
        return;

    ScriptArguments arguments( GetScriptArgumentCount( args ) );
    if( arguments.GetCount() != 0 )
    {
        const ValueNode* nodes = ReadArgumentArray( *args ).mElements;
        for( u32 i = 0; i < arguments.GetCount(); ++i )
            ToScriptArgument( nodes[i], &arguments.Get()[i] );
    }

    DISPPARAMS parameters = {};
    parameters.rgvarg = arguments.Get();
    parameters.cArgs = arguments.GetCount();
    ScopedVariant result;
    held->Invoke( id, IID_NULL, 0, DISPATCH_METHOD, &parameters, result.Get(), _null, _null );

    if( args != _null )
        StoreScriptResult( *result.Get(), args->mResult );
}

void CallPageScript( IOleClientSite* site, const wchar_t* name, ScriptCallArgs* args )
{
    ComPtr<IDispatch> script = GetPageScript( site );
    if( script )
        CallScriptFunction( script.Get(), name, args );
}

bool GetPageURLText( IOleClientSite* site, String& url )
{
    if( site == _null )
        return false;
    ComPtr<IMoniker> moniker;
    if( FAILED( site->GetMoniker( OLEGETMONIKER_TEMPFORUSER, OLEWHICHMK_CONTAINER, moniker.Receive() ) ) || !moniker )
        return false;
    UniqueTaskMemoryText name;
    if( FAILED( moniker->GetDisplayName( _null, _null, name.Receive() ) ) || !name )
        return false;
    url = name.Get();
    return true;
}

void CopyPageURL( IOleClientSite* site, wchar_t* buffer, u32 size )
{
    String url;
    if( buffer == _null || size == 0 || !GetPageURLText( site, url ) )
        return;
    const u32 length = url.Length() < size - 1 ? url.Length() : size - 1;
    std::memcpy( buffer, url.Str(), length * sizeof( wchar_t ) );
    buffer[length] = L'\0';
}

void CopyPageURLForSender( IOleClientSite* site, wchar_t* buffer, u32 size )
{
    String url;
    if( buffer == _null || size == 0 || !GetPageURLText( site, url ) )
        return;
    const u32 length = url.Length() < size - 1 ? url.Length() : size - 1;
    if( !IsSenderWritable( buffer, ( static_cast<size_t>( length ) + 1 ) * sizeof( wchar_t ) ) )
        return;
    std::memcpy( buffer, url.Str(), length * sizeof( wchar_t ) );
    buffer[length] = L'\0';
}

namespace
{
// The block as the sender laid it out, read as plain bytes: no field is
// owned here.
struct ScriptCallArgsLayout
{
    ArgumentArrayLayout mArguments;
    ValueNode* mResult;
};
static_assert( sizeof( ScriptCallArgsLayout ) == sizeof( ScriptCallArgs ), "the block's layout" );

// Fills the fresh node copy with the argument node at address as the bridge
// reads it: its type and its value (a text copied within the limit, the slot
// of a numeric or bool node, nothing of any other type).
bool CopySenderArgument( const ValueNode* address, ValueNode& copy )
{
    alignas( ValueNode ) unsigned char bytes[sizeof( ValueNode )];
    if( !ReadSenderBytes( address, bytes, sizeof( bytes ) ) )
        return false;
    u32 type = 0;
    ValueNode::Value value;
    std::memcpy( &type, bytes + offsetof( ValueNode, mType ), sizeof( type ) );
    std::memcpy( &value, bytes + offsetof( ValueNode, mValue ), sizeof( value ) );
    if( type == ValueNode::kText )
    {
        String text;
        if( value.mText != _null && !ReadSenderText( value.mText, kSenderTextLimit, text ) )
            return false;
        copy.Copy( ValueNode( StringPtr( text ) ) );
        return true;
    }
    // The slot of a bool or numeric node is its value; of any other type
    // only the type is looked at.
    copy.mType = type;
    if( type == ValueNode::kBool || IsNumericType( type ) )
        copy.mValue = value;
    return true;
}
} // namespace

void CallPageScriptForSender( IOleClientSite* site, const wchar_t* name, const ScriptCallArgs* args )
{
    String function;
    if( name == _null || !ReadSenderText( name, kSenderNameLimit, function ) )
        return;
    if( args == _null )
    {
        CallPageScript( site, function.Str(), _null );
        return;
    }

    ScriptCallArgsLayout block;
    if( !ReadSenderBytes( args, &block, sizeof( block ) ) )
        return;
    const u32 count = ReadableCount( block.mArguments );
    if( count > kSenderArgumentLimit )
        return;
    ScriptCallArgs copy;
    for( u32 i = 0; i < count; ++i )
    {
        ValueNode argument;
        if( !CopySenderArgument( block.mArguments.mElements + i, argument ) )
            return;
        copy.mArguments.Add( argument );
    }
    ValueNode result;
    if( block.mResult != _null )
        copy.mResult = &result;
    CallPageScript( site, function.Str(), &copy );

    // Looked at again after the call, which may have taken a long time.
    if( result.mType == ValueNode::kNone || !IsSenderWritable( block.mResult, sizeof( ValueNode ) ) )
        return;
    new( block.mResult ) ValueNode( result );
}

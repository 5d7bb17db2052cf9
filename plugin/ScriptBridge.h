#pragma once

#include "Common/Array.h"
#include "Common/String.h"
#include "Common/Types.h"
#include "Common/ValueNode.h"
#include "Platform/Windows.h"
#include "framework/ComPtr.h"

#include <ocidl.h>
#include <oleidl.h>

#include <cstddef>

// The argument block of a page-script call. The game loader library builds it
// in its own memory and passes its address with the call-script message, so
// the layout is fixed byte for byte (24 bytes on x86-64, see below). The block
// and every node belong to the sender; the bridge reads the arguments, writes
// only mResult, and keeps nothing after the call.
//  - mArguments: the arguments, in the order the sender added them; the page
//    function receives them last first (dispatch convention).
//  - mResult: the node that receives the function's result, or null when
//    none is wanted.
struct ScriptCallArgs
{
    ScriptCallArgs() : mResult( _null ) {}

    Array<ValueNode> mArguments;
    ValueNode* mResult;
};

#if defined( _WIN64 ) || defined( __x86_64__ )
static_assert( sizeof( Array<ValueNode> ) == 16, "the argument array is part of the shared block layout" );
static_assert( offsetof( ScriptCallArgs, mArguments ) == 0, "shared block layout" );
static_assert( offsetof( ScriptCallArgs, mResult ) == 16, "shared block layout" );
static_assert( sizeof( ScriptCallArgs ) == 24, "shared block layout" );
#endif

// The services a browser's client site offers, by which the page's script is found.
// {4C96BE40-915C-11CF-99D3-00AA004AE837}
constexpr GUID kTopLevelBrowserService = {
    0x4C96BE40, 0x915C, 0x11CF, { 0x99, 0xD3, 0x00, 0xAA, 0x00, 0x4A, 0xE8, 0x37 }
};
// {0002DF05-0000-0000-C000-000000000046}, the web browser application.
constexpr GUID kWebBrowserAppService = {
    0x0002DF05, 0x0000, 0x0000, { 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46 }
};

// One argument node as the page's script receives it: bool as VT_BOOL, the
// numeric types (4 to 13) as VT_INT of the low 32 bits of ValueNode::ToInt,
// text as a new BSTR ("" for a node without text), anything else VT_NULL.
// The caller owns the VARIANT (VariantClear frees the BSTR).
void ToScriptArgument( const ValueNode& node, VARIANT* argument );

// Stores a script result in node: VT_BOOL as a bool node, VT_INT, VT_I4 and
// VT_I8 as an int32 node of the low 32 bits, VT_BSTR as a text node (up to the
// first null character; "" for a null BSTR). Any other type leaves node as it
// was; false then.
bool StoreScriptResult( const VARIANT& result, ValueNode* node );

// The number of arguments of a block that the bridge reads: mLength, but never
// more than the block's capacity and none without storage, so that a block
// that claims more than it holds is not read past its storage.
u32 GetScriptArgumentCount( const ScriptCallArgs* args );

// The page's script object reached from the control's client site: the site's
// IServiceProvider, the top-level browser's service provider, the browser
// (IWebBrowser2), its document, the document's script. Each interface on the
// way is released as soon as the next one is had; empty when a link is
// missing. The site is borrowed.
ComPtr<IDispatch> GetPageScript( IOleClientSite* site );

// Calls the named function of the script with the block's arguments (none
// when args is null) and stores its result in args->mResult when both are
// there. A name the script does not know calls nothing. Silent: every failure
// leaves mResult as it was (no memory for the arguments throws
// std::bad_alloc before the script is called). Window thread; may re-enter
// the caller.
void CallScriptFunction( IDispatch* script, const wchar_t* name, ScriptCallArgs* args );

// CallScriptFunction on the page's script found from site (borrowed); does
// nothing without a site or a script.
void CallPageScript( IOleClientSite* site, const wchar_t* name, ScriptCallArgs* args );

// The page's URL: the display name of the site's container moniker. False
// without a site, moniker or name.
bool GetPageURLText( IOleClientSite* site, String& url );

// Copies the page's URL into buffer: at most size - 1 characters and a
// terminating zero. Without a site, moniker or name, or with size 0, the
// buffer keeps what it held.
void CopyPageURL( IOleClientSite* site, wchar_t* buffer, u32 size );

// What the bridge takes from a sender of another thread (SenderMemory.h), at
// most: the characters of a function name and of a text argument, and the
// arguments of one call.
constexpr u32 kSenderNameLimit = 1024;
constexpr u32 kSenderTextLimit = 65536;
constexpr u32 kSenderArgumentLimit = 256;

// CallPageScript for a message of another thread, whose pointers may mean
// nothing here: the name, the block and its arguments are copied through
// checked reads first, within the limits above; a name, block or argument
// that cannot be read, or one beyond a limit, calls nothing. The result is
// stored only in a node in writable memory of this process's own (not a
// module's image), and by making that node anew: what it held before is left
// to its owner, never freed here, since its pointers may mean nothing either.
void CallPageScriptForSender( IOleClientSite* site, const wchar_t* name, const ScriptCallArgs* args );

// CopyPageURL for a message of another thread: the text is written only when
// the characters it takes lie in writable memory of this process's own.
void CopyPageURLForSender( IOleClientSite* site, wchar_t* buffer, u32 size );

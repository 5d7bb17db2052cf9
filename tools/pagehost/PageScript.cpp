/*
 * Runs a page's script blocks in one JScript engine and gives them a "pagehost" object with the
 * methods log and close. PageScript is the engine's site: Start connects the two, the engine
 * fetches the object by name through GetItemInfo, and script calls arrive in the object's Invoke.
 * The site holds the engine and the engine holds the site, so Stop has to run to break the circle.
 * Log lines and the count of close calls live in the object, not in the engine.
 */
#include "PageScript.h"

#include "MemberlessDispatch.h"
#include "PageLog.h"
#include "framework/ExceptionBarrier.h"
#include "framework/ScopedExcepInfo.h"
#include "framework/ScopedVariant.h"

#include <cwchar>
#include <utility>

namespace
{
// {F414C260-6AC0-11CF-B6D1-00AA00BBBB58}, the JScript engine.
constexpr CLSID kJScriptEngine = { 0xF414C260, 0x6AC0, 0x11CF, { 0xB6, 0xD1, 0x00, 0xAA, 0x00, 0xBB, 0xBB, 0x58 } };
// Registered in Start and compared in GetItemInfo; the script finds the object only while both use
// the same name.
constexpr const wchar_t* kObjectName = L"pagehost";
constexpr DISPID kLogId = 1;
constexpr DISPID kCloseId = 2;

std::wstring Hex( HRESULT result )
{
    wchar_t text[16];
    swprintf( text, 16, L"0x%08lX", static_cast<unsigned long>( result ) );
    return text;
}

} // namespace

// The named object "pagehost" of the page's script.
class PageScriptObject final : public MemberlessDispatch<IDispatch>
{
public:
    PageScriptObject( HWND pageWindow, const std::wstring& pageName ) : mPageWindow( pageWindow ), mPageName( pageName )
    {
    }

    // names[0] is the method and further names would be its arguments. The methods have no named
    // arguments, so a longer request fails even when names[0] is known. The comparison is
    // case-sensitive: "Log" is not found.
    STDMETHOD( GetIDsOfNames )( REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids ) override
    {
        if( names == _null || ids == _null || count == 0 )
            return E_INVALIDARG;
        for( UINT i = 0; i < count; ++i )
            ids[i] = DISPID_UNKNOWN;
        if( wcscmp( names[0], L"log" ) == 0 )
            ids[0] = kLogId;
        else if( wcscmp( names[0], L"close" ) == 0 )
            ids[0] = kCloseId;
        else
            return DISP_E_UNKNOWNNAME;
        return count == 1 ? S_OK : DISP_E_UNKNOWNNAME;
    }
    STDMETHOD( Invoke )
    ( DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO*, UINT* ) override
    {
        // Tested as a bit, so a method call that also carries DISPATCH_PROPERTYGET is accepted,
        // while a plain read of pagehost.log is refused.
        if( ( flags & DISPATCH_METHOD ) == 0 )
            return DISP_E_MEMBERNOTFOUND;
        // Neither method returns a value: the empty VARIANT is undefined in the script.
        if( result != _null )
            VariantInit( result );
        return ExceptionBarrier( [&] { return Call( id, params ); } );
    }

    const std::vector<std::wstring>& GetLines() const { return mLines; }
    void SetCloseNow( std::function<void()> closeNow ) { mCloseNow = std::move( closeNow ); }

private:
    ~PageScriptObject() override = default;

    // The work of Invoke for a method call.
    HRESULT Call( DISPID id, const DISPPARAMS* params )
    {
        if( id == kLogId )
        {
            // Stays empty when there is no argument or it cannot be converted to text; the line is
            // logged all the same.
            std::wstring text;
            if( params != _null && params->cArgs > 0 )
            {
                // The first parameter is the last element of the array.
                ScopedVariant converted;
                // For log( "a", "b" ) the array holds "b" at 0 and "a" at 1; cArgs - 1 = 1 picks
                // "a", and "b" is ignored.
                if( SUCCEEDED( VariantChangeType( converted.Get(), &params->rgvarg[params->cArgs - 1], 0, VT_BSTR ) ) &&
                    V_BSTR( converted.Get() ) != _null )
                    text.assign( V_BSTR( converted.Get() ), SysStringLen( V_BSTR( converted.Get() ) ) );
            }
            PageHostSay( L"page " + mPageName + L": log: " + text );
            mLines.push_back( text );
            return S_OK;
        }
        if( id == kCloseId )
        {
            // The first call asks for an orderly close, and a later one removes the control on the
            // spot. Without a handler every call takes the orderly way.
            if( ++mCloseCalls == 1 || !mCloseNow )
            {
                PageHostSay( L"page " + mPageName + L": script closes the page" );
                // Posted, not sent, so the script call returns before the message loop sees
                // WM_CLOSE.
                PostMessageW( mPageWindow, WM_CLOSE, 0, 0 );
                return S_OK;
            }
            PageHostSay( L"page " + mPageName + L": script removes the control" );
            // What the handler closes may hold the last reference to this
            // object's engine: the handler is kept for the call.
            const std::function<void()> closeNow = mCloseNow;
            closeNow();
            return S_OK;
        }
        return DISP_E_MEMBERNOTFOUND;
    }

    void* FindInterface( REFIID iid ) override
    {
        if( IsEqualIID( iid, IID_IUnknown ) || IsEqualIID( iid, IID_IDispatch ) )
            return static_cast<IDispatch*>( this );
        return _null;
    }

    // Borrowed: the window belongs to the page host.
    HWND mPageWindow;
    std::wstring mPageName;
    std::vector<std::wstring> mLines;
    int mCloseCalls = 0;
    std::function<void()> mCloseNow;
};

PageScript::PageScript( HWND pageWindow, const std::wstring& pageName ) : mPageName( pageName )
{
    // Made here and not in Start, because the close handler is set before Start, and the log lines
    // can still be read after Stop.
    mObject.Attach( new PageScriptObject( pageWindow, pageName ) );
}

PageScript::~PageScript()
{
    Stop();
}

void* PageScript::FindInterface( REFIID iid )
{
    if( IsEqualIID( iid, IID_IUnknown ) || IsEqualIID( iid, IID_IActiveScriptSite ) )
        return static_cast<IActiveScriptSite*>( this );
    return _null;
}

void PageScript::SetCloseNow( std::function<void()> closeNow )
{
    mObject->SetCloseNow( std::move( closeNow ) );
}

const std::vector<std::wstring>& PageScript::GetLogLines() const
{
    return mObject->GetLines();
}

ULONG PageScript::GetObjectReferences() const
{
    // The reference held by mObject is not counted: a count of 3 answers 2.
    return mObject ? mObject->GetReferenceCount() - 1 : 0;
}

// The order matters: the engine is initialized, given its site, told the object's name and handed
// the blocks, and only then connected. Each step runs only if the ones before it succeeded, and a
// failure at any point ends in one place that reports and stops.
bool PageScript::Start( const std::vector<std::wstring>& blocks, std::wstring& error )
{
    HRESULT result =
        CoCreateInstance( kJScriptEngine, _null, CLSCTX_INPROC_SERVER, IID_IActiveScript, mEngine.ReceiveVoid() );
    if( FAILED( result ) || !mEngine )
    {
        error = L"cannot create the JScript engine: " + Hex( result );
        mEngine.Reset();
        return false;
    }
    ComPtr<IActiveScriptParse> parser;
    result = mEngine.As( __uuidof( IActiveScriptParse ), &parser );
    if( SUCCEEDED( result ) )
        result = parser->InitNew();
    if( SUCCEEDED( result ) )
        result = mEngine->SetScriptSite( this );
    if( SUCCEEDED( result ) )
        result = mEngine->AddNamedItem( kObjectName, SCRIPTITEM_ISVISIBLE );
    // The engine is not started yet, so the blocks are queued here. They run in order when the
    // state changes below, and calls to pagehost come from there.
    for( size_t i = 0; SUCCEEDED( result ) && i < blocks.size(); ++i )
    {
        // One for each block, so that the error texts of one do not carry over to the next.
        ScopedExcepInfo exception;
        result = parser->ParseScriptText( blocks[i].c_str(), _null, _null, _null, 0, 0, SCRIPTTEXT_ISVISIBLE, _null,
                                          exception.Get() );
    }
    if( SUCCEEDED( result ) )
        result = mEngine->SetScriptState( SCRIPTSTATE_CONNECTED );
    // A null item name asks for the global namespace, where the functions of the page are found.
    if( SUCCEEDED( result ) )
        result = mEngine->GetScriptDispatch( _null, mDispatch.Receive() );
    // Given up before Stop, so that no parser reference keeps the engine alive past it.
    parser.Reset();
    if( FAILED( result ) || !mDispatch )
    {
        error = L"the page's script did not start: " + Hex( result );
        Stop();
        return false;
    }
    return true;
}

// May run more than once: after a failed Start, from PageHost::Close and from the destructor.
// Later runs find both members empty.
void PageScript::Stop()
{
    // The dispatch object belongs to the engine, so it goes before the engine is closed.
    mDispatch.Reset();
    if( mEngine )
    {
        // Close gives back the references the engine holds on this site and
        // the named object; the engine object itself goes with the last Release.
        ComPtr<IActiveScript> engine;
        // mEngine is emptied before Close, which can call back into this site; a nested Stop then
        // finds no engine to close.
        engine.Swap( mEngine );
        engine->Close();
    }
}

STDMETHODIMP PageScript::GetLCID( LCID* lcid )
{
    if( lcid == _null )
        return E_POINTER;
    *lcid = LOCALE_USER_DEFAULT;
    return S_OK;
}

// The engine asks here for the object behind a name from AddNamedItem. The requested outputs are
// cleared first, so they are null on failure. Type information is never supplied: a request for it
// succeeds with null.
STDMETHODIMP PageScript::GetItemInfo( LPCOLESTR name, DWORD mask, IUnknown** item, ITypeInfo** typeInfo )
{
    if( ( mask & SCRIPTINFO_IUNKNOWN ) && item != _null )
        *item = _null;
    if( ( mask & SCRIPTINFO_ITYPEINFO ) && typeInfo != _null )
        *typeInfo = _null;
    if( name == _null || wcscmp( name, kObjectName ) != 0 || !mObject )
        return TYPE_E_ELEMENTNOTFOUND;
    if( mask & SCRIPTINFO_IUNKNOWN )
    {
        if( item == _null )
            return E_POINTER;
        // The engine gets a reference of its own, which GetObjectReferences counts until the
        // engine gives it back.
        return mObject->QueryInterface( IID_IUnknown, reinterpret_cast<void**>( item ) );
    }
    return S_OK;
}

STDMETHODIMP PageScript::GetDocVersionString( BSTR* version )
{
    if( version != _null )
        *version = _null;
    return E_NOTIMPL;
}

STDMETHODIMP PageScript::OnScriptTerminate( const VARIANT*, const EXCEPINFO* )
{
    return S_OK;
}

STDMETHODIMP PageScript::OnStateChange( SCRIPTSTATE )
{
    return S_OK;
}

// Called by the engine for errors in the script. The error becomes one output line and is not
// passed on to the host, so a script that fails while running does not by itself make Start fail
// here.
STDMETHODIMP PageScript::OnScriptError( IActiveScriptError* error )
{
    if( error == _null )
        return E_POINTER;
    ScopedExcepInfo exception;
    error->GetExceptionInfo( exception.Get() );
    DWORD context = 0;
    ULONG line = 0;
    LONG column = 0;
    error->GetSourcePosition( &context, &line, &column );
    return ExceptionBarrier(
        [&]
        {
            // May be null, when the error has no description; the line then ends after the number.
            BSTR description = exception.Get()->bstrDescription;
            PageHostSay( L"page " + mPageName + L": script error: line " + std::to_wstring( line + 1 ) + L": " +
                         ( description == _null ? L"" : description ) );
            return S_OK;
        } );
}

STDMETHODIMP PageScript::OnEnterScript()
{
    return S_OK;
}

STDMETHODIMP PageScript::OnLeaveScript()
{
    return S_OK;
}

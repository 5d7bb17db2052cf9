#include "PageFile.h"

#include "PageBrowser.h"
#include "PageScript.h"
#include "PageSite.h"

#include <gtest/gtest.h>

namespace
{
typedef std::vector<std::pair<std::wstring, std::wstring>> Params;

TEST( PageFileTest, ReadsTheObjectAndItsParameters )
{
    struct Case
    {
        const wchar_t* page;
        const wchar_t* classID;
        int width;
        int height;
        Params params;
    };
    const Case cases[] = {
        { L"<object classid=\"clsid:{11111111-2222-3333-4444-555555555555}\" width=\"10\" height=\"20\">"
          L"<param name=\"a\" value=\"1\"><param name='b' value='x &amp; y &#65;&#x42;'></object>",
          L"{11111111-2222-3333-4444-555555555555}",
          10,
          20,
          { { L"a", L"1" }, { L"b", L"x & y AB" } } },
        // Unquoted values, upper-case names, a class identifier without braces, no size.
        { L"<OBJECT CLASSID=CLSID:11111111-2222-3333-4444-555555555555><PARAM NAME=game VALUE=demo></OBJECT>",
          L"{11111111-2222-3333-4444-555555555555}",
          400,
          300,
          { { L"game", L"demo" } } },
        // Params outside the object and in comments are not the object's; an empty value stays.
        { L"<param name=\"early\" value=\"no\"><!-- <object classid=\"clsid:{0}\"> -->"
          L"<object classid=\"clsid:{11111111-2222-3333-4444-555555555555}\"><param name=\"liburl\" value=\"\">"
          L"<param value=\"nameless\"></object><param name=\"late\" value=\"no\">",
          L"{11111111-2222-3333-4444-555555555555}",
          400,
          300,
          { { L"liburl", L"" } } },
    };
    for( const Case& c : cases )
    {
        PageObject object;
        std::wstring error;
        ASSERT_TRUE( ParsePage( c.page, object, error ) ) << std::string( error.begin(), error.end() );
        EXPECT_EQ( c.classID, object.mClassID );
        EXPECT_EQ( c.width, object.mWidth );
        EXPECT_EQ( c.height, object.mHeight );
        EXPECT_EQ( c.params, object.mParams );
    }
}

TEST( PageFileTest, RefusesPagesWithoutAClassIdentifier )
{
    const wchar_t* pages[] = { L"", L"<html><body>no control</body></html>", L"<object data=\"x.swf\"></object>",
                               L"<object classid=\"java:Applet.class\"></object>" };
    for( const wchar_t* page : pages )
    {
        PageObject object;
        std::wstring error;
        EXPECT_FALSE( ParsePage( page, object, error ) );
        EXPECT_FALSE( error.empty() );
    }
}

TEST( PageFileTest, KeepsEveryScriptBlockAsItStands )
{
    PageObject object;
    std::wstring error;
    ASSERT_TRUE( ParsePage( L"<head><script type=\"text/javascript\">function f() { return 1 < 2 && \"<p>\"; }</script>"
                            L"</head><object classid=\"clsid:{11111111-2222-3333-4444-555555555555}\">"
                            L"<param name=\"a\" value=\"1\"></object><SCRIPT>g( '&amp;' );</Script>",
                            object, error ) );
    std::vector<std::wstring> expected = { L"function f() { return 1 < 2 && \"<p>\"; }", L"g( '&amp;' );" };
    EXPECT_EQ( object.mScripts, expected );
    EXPECT_EQ( ( Params{ { L"a", L"1" } } ), object.mParams );
}

// The page's browser and document as a control walks to the page's script.
TEST( PageBrowserTest, ServicesLeadFromTheSiteToThePageScript )
{
    ASSERT_EQ( OleInitialize( _null ), S_OK );
    {
        ComPtr<PageScript> script;
        script.Attach( new PageScript( _null, L"test" ) );
        std::wstring error;
        ASSERT_TRUE( script->Start( { L"function twice( x ) { return x * 2; }" }, error ) )
            << std::string( error.begin(), error.end() );
        ComPtr<PageDocument> document;
        document.Attach( new PageDocument( script.Get() ) );
        ComPtr<PageBrowser> browser;
        browser.Attach( new PageBrowser( document.Get() ) );
        ComPtr<PageFrame> frame;
        frame.Attach( new PageFrame( _null ) );
        ComPtr<PageSite> site;
        site.Attach( new PageSite( _null, RECT{ 0, 0, 10, 10 }, L"http://127.0.0.1/page.html", frame.Get() ) );
        site->SetBrowser( browser.Get() );

        ComPtr<IServiceProvider> top;
        ASSERT_EQ( site->QueryService( PageServices::kTopLevelBrowser, IID_IServiceProvider, top.ReceiveVoid() ),
                   S_OK );
        ComPtr<IWebBrowser2> app;
        ASSERT_EQ( top->QueryService( PageServices::kWebBrowserApp, IID_IWebBrowser2, app.ReceiveVoid() ), S_OK );
        EXPECT_EQ( app->GoBack(), E_NOTIMPL );
        ComPtr<IDispatch> documentDispatch;
        ASSERT_EQ( app->get_Document( documentDispatch.Receive() ), S_OK );
        ComPtr<IHTMLDocument> html;
        ASSERT_EQ( documentDispatch.As( IID_IHTMLDocument, &html ), S_OK );
        ComPtr<IDispatch> pageScript;
        ASSERT_EQ( html->get_Script( pageScript.Receive() ), S_OK );
        LPOLESTR names[1] = { const_cast<LPOLESTR>( L"twice" ) };
        DISPID id = DISPID_UNKNOWN;
        EXPECT_EQ( pageScript->GetIDsOfNames( IID_NULL, names, 1, LOCALE_SYSTEM_DEFAULT, &id ), S_OK );

        void* service = reinterpret_cast<void*>( 1 );
        EXPECT_EQ( site->QueryService( IID_IUnknown, IID_IUnknown, &service ), E_NOINTERFACE );
        EXPECT_EQ( service, _null );

        pageScript.Reset();
        html.Reset();
        documentDispatch.Reset();
        app.Reset();
        top.Reset();
        site->SetBrowser( _null );
        script->Stop();
        // The browser holds its document, the document its script.
        EXPECT_EQ( browser->GetReferenceCount(), 1u );
        browser.Reset();
        EXPECT_EQ( document->GetReferenceCount(), 1u );
        document.Reset();
        EXPECT_EQ( script->GetReferenceCount(), 1u );
        EXPECT_EQ( script->GetObjectReferences(), 0u );
    }
    OleUninitialize();
}

TEST( PageScriptTest, ScriptThatDoesNotParseIsRefused )
{
    ASSERT_EQ( OleInitialize( _null ), S_OK );
    {
        ComPtr<PageScript> script;
        script.Attach( new PageScript( _null, L"test" ) );
        std::wstring error;
        EXPECT_FALSE( script->Start( { L"function ( {" }, error ) );
        EXPECT_FALSE( error.empty() );
        EXPECT_FALSE( script->GetDispatch() );
        EXPECT_EQ( script->GetReferenceCount(), 1u );
    }
    OleUninitialize();
}

TEST( PageSiteTest, ContainerMonikerNamesThePageURL )
{
    ASSERT_EQ( OleInitialize( _null ), S_OK );
    const wchar_t* urls[] = { L"http://127.0.0.1:8080/games/page.html?x=1", L"file:///Z:/tmp/page.html" };
    for( const wchar_t* url : urls )
    {
        ComPtr<PageFrame> frame;
        frame.Attach( new PageFrame( _null ) );
        RECT position = { 0, 0, 10, 10 };
        ComPtr<PageSite> site;
        site.Attach( new PageSite( _null, position, url, frame.Get() ) );
        ComPtr<IMoniker> moniker;
        ASSERT_EQ( site->GetMoniker( OLEGETMONIKER_TEMPFORUSER, OLEWHICHMK_CONTAINER, moniker.Receive() ), S_OK );
        LPOLESTR name = _null;
        ASSERT_EQ( moniker->GetDisplayName( _null, _null, &name ), S_OK );
        EXPECT_STREQ( name, url );
        CoTaskMemFree( name );
        EXPECT_EQ( site->GetMoniker( OLEGETMONIKER_TEMPFORUSER, OLEWHICHMK_OBJREL, moniker.Receive() ), E_FAIL );
        void* service = reinterpret_cast<void*>( 1 );
        EXPECT_EQ( site->QueryService( IID_IUnknown, IID_IUnknown, &service ), E_NOINTERFACE );
        EXPECT_EQ( service, _null );
        moniker.Reset();
        EXPECT_EQ( site.Detach()->Release(), 0u );
        EXPECT_EQ( frame.Detach()->Release(), 0u );
    }
    OleUninitialize();
}
} // namespace

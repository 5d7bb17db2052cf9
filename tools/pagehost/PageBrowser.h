// The browser and its document as the page host shows them to a control.
//  - PageBrowser: IWebBrowser2 and IServiceProvider. Its get_Document
//    answers the page's document; every other browser method answers
//    E_NOTIMPL (nothing on a page asks for them). As a service provider it
//    is the top-level browser: the service kTopLevelBrowser answers the
//    browser itself, kWebBrowserApp the browser as the interface asked for.
//  - PageDocument: IHTMLDocument; get_Script answers the dispatch of the
//    page's script (the page's global functions), or E_FAIL without one.
// Both are created with one reference held by their creator and hold a
// reference to what they hand out. Window thread only.
#pragma once

#include "MemberlessDispatch.h"
#include "PageScript.h"
#include "framework/ComPtr.h"

#include <exdisp.h>
#include <mshtml.h>
#include <servprov.h>

namespace PageServices
{
// {4C96BE40-915C-11CF-99D3-00AA004AE837}
constexpr GUID kTopLevelBrowser = { 0x4C96BE40, 0x915C, 0x11CF, { 0x99, 0xD3, 0x00, 0xAA, 0x00, 0x4A, 0xE8, 0x37 } };
// {0002DF05-0000-0000-C000-000000000046}
constexpr GUID kWebBrowserApp = { 0x0002DF05, 0x0000, 0x0000, { 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46 } };
} // namespace PageServices

// IDispatch: the document has no members of its own.
class PageDocument final : public MemberlessDispatch<IHTMLDocument>
{
public:
    explicit PageDocument( PageScript* script );

    // IHTMLDocument.
    STDMETHOD( get_Script )( IDispatch** script ) override;

private:
    ~PageDocument() override = default;
    void* FindInterface( REFIID iid ) override;

    ComPtr<PageScript> mScript;
};

// IDispatch: the browser has no scriptable members here.
class PageBrowser final : public MemberlessDispatch<IWebBrowser2, IServiceProvider>
{
public:
    explicit PageBrowser( PageDocument* document );

    // IWebBrowser, IWebBrowserApp, IWebBrowser2.
    STDMETHOD( get_Document )( IDispatch** document ) override;
    STDMETHOD( GoBack )() override;
    STDMETHOD( GoForward )() override;
    STDMETHOD( GoHome )() override;
    STDMETHOD( GoSearch )() override;
    STDMETHOD( Navigate )
    ( BSTR URL, VARIANT* Flags, VARIANT* TargetFrameName, VARIANT* PostData, VARIANT* Headers ) override;
    STDMETHOD( Refresh )() override;
    STDMETHOD( Refresh2 )( VARIANT* Level ) override;
    STDMETHOD( Stop )() override;
    STDMETHOD( get_Application )( IDispatch** ppDisp ) override;
    STDMETHOD( get_Parent )( IDispatch** ppDisp ) override;
    STDMETHOD( get_Container )( IDispatch** ppDisp ) override;
    STDMETHOD( get_TopLevelContainer )( VARIANT_BOOL* pBool ) override;
    STDMETHOD( get_Type )( BSTR* Type ) override;
    STDMETHOD( get_Left )( LONG* pl ) override;
    STDMETHOD( put_Left )( LONG Left ) override;
    STDMETHOD( get_Top )( LONG* pl ) override;
    STDMETHOD( put_Top )( LONG Top ) override;
    STDMETHOD( get_Width )( LONG* pl ) override;
    STDMETHOD( put_Width )( LONG Width ) override;
    STDMETHOD( get_Height )( LONG* pl ) override;
    STDMETHOD( put_Height )( LONG Height ) override;
    STDMETHOD( get_LocationName )( BSTR* LocationName ) override;
    STDMETHOD( get_LocationURL )( BSTR* LocationURL ) override;
    STDMETHOD( get_Busy )( VARIANT_BOOL* pBool ) override;
    STDMETHOD( Quit )() override;
    STDMETHOD( ClientToWindow )( int* pcx, int* pcy ) override;
    STDMETHOD( PutProperty )( BSTR Property, VARIANT vtValue ) override;
    STDMETHOD( GetProperty )( BSTR Property, VARIANT* pvtValue ) override;
    STDMETHOD( get_Name )( BSTR* Name ) override;
    STDMETHOD( get_HWND )( SHANDLE_PTR* pHWND ) override;
    STDMETHOD( get_FullName )( BSTR* FullName ) override;
    STDMETHOD( get_Path )( BSTR* Path ) override;
    STDMETHOD( get_Visible )( VARIANT_BOOL* pBool ) override;
    STDMETHOD( put_Visible )( VARIANT_BOOL Value ) override;
    STDMETHOD( get_StatusBar )( VARIANT_BOOL* pBool ) override;
    STDMETHOD( put_StatusBar )( VARIANT_BOOL Value ) override;
    STDMETHOD( get_StatusText )( BSTR* StatusText ) override;
    STDMETHOD( put_StatusText )( BSTR StatusText ) override;
    STDMETHOD( get_ToolBar )( int* Value ) override;
    STDMETHOD( put_ToolBar )( int Value ) override;
    STDMETHOD( get_MenuBar )( VARIANT_BOOL* Value ) override;
    STDMETHOD( put_MenuBar )( VARIANT_BOOL Value ) override;
    STDMETHOD( get_FullScreen )( VARIANT_BOOL* pbFullScreen ) override;
    STDMETHOD( put_FullScreen )( VARIANT_BOOL bFullScreen ) override;
    STDMETHOD( Navigate2 )
    ( VARIANT* URL, VARIANT* Flags, VARIANT* TargetFrameName, VARIANT* PostData, VARIANT* Headers ) override;
    STDMETHOD( QueryStatusWB )( OLECMDID cmdID, OLECMDF* pcmdf ) override;
    STDMETHOD( ExecWB )( OLECMDID cmdID, OLECMDEXECOPT cmdexecopt, VARIANT* pvaIn, VARIANT* pvaOut ) override;
    STDMETHOD( ShowBrowserBar )( VARIANT* pvaClsid, VARIANT* pvarShow, VARIANT* pvarSize ) override;
    STDMETHOD( get_ReadyState )( READYSTATE* plReadyState ) override;
    STDMETHOD( get_Offline )( VARIANT_BOOL* pbOffline ) override;
    STDMETHOD( put_Offline )( VARIANT_BOOL bOffline ) override;
    STDMETHOD( get_Silent )( VARIANT_BOOL* pbSilent ) override;
    STDMETHOD( put_Silent )( VARIANT_BOOL bSilent ) override;
    STDMETHOD( get_RegisterAsBrowser )( VARIANT_BOOL* pbRegister ) override;
    STDMETHOD( put_RegisterAsBrowser )( VARIANT_BOOL bRegister ) override;
    STDMETHOD( get_RegisterAsDropTarget )( VARIANT_BOOL* pbRegister ) override;
    STDMETHOD( put_RegisterAsDropTarget )( VARIANT_BOOL bRegister ) override;
    STDMETHOD( get_TheaterMode )( VARIANT_BOOL* pbRegister ) override;
    STDMETHOD( put_TheaterMode )( VARIANT_BOOL bRegister ) override;
    STDMETHOD( get_AddressBar )( VARIANT_BOOL* Value ) override;
    STDMETHOD( put_AddressBar )( VARIANT_BOOL Value ) override;
    STDMETHOD( get_Resizable )( VARIANT_BOOL* Value ) override;
    STDMETHOD( put_Resizable )( VARIANT_BOOL Value ) override;

    // IServiceProvider.
    STDMETHOD( QueryService )( REFGUID service, REFIID iid, void** object ) override;

private:
    ~PageBrowser() override = default;
    void* FindInterface( REFIID iid ) override;

    ComPtr<PageDocument> mDocument;
};

#include "PageBrowser.h"

PageDocument::PageDocument( PageScript* script ) : mScript( script ) {}

void* PageDocument::FindInterface( REFIID iid )
{
    if( IsEqualIID( iid, IID_IUnknown ) || IsEqualIID( iid, IID_IDispatch ) || IsEqualIID( iid, IID_IHTMLDocument ) )
        return static_cast<IHTMLDocument*>( this );
    return _null;
}

STDMETHODIMP PageDocument::get_Script( IDispatch** script )
{
    if( script == _null )
        return E_POINTER;
    *script = _null;
    if( !mScript )
        return E_FAIL;
    ComPtr<IDispatch> dispatch = mScript->GetDispatch();
    if( !dispatch )
        return E_FAIL;
    *script = dispatch.Detach();
    return S_OK;
}

PageBrowser::PageBrowser( PageDocument* document ) : mDocument( document ) {}

void* PageBrowser::FindInterface( REFIID iid )
{
    if( IsEqualIID( iid, IID_IUnknown ) || IsEqualIID( iid, IID_IDispatch ) || IsEqualIID( iid, IID_IWebBrowser ) ||
        IsEqualIID( iid, IID_IWebBrowserApp ) || IsEqualIID( iid, IID_IWebBrowser2 ) )
        return static_cast<IWebBrowser2*>( this );
    if( IsEqualIID( iid, IID_IServiceProvider ) )
        return static_cast<IServiceProvider*>( this );
    return _null;
}

STDMETHODIMP PageBrowser::QueryService( REFGUID service, REFIID iid, void** object )
{
    if( object == _null )
        return E_POINTER;
    *object = _null;
    if( IsEqualGUID( service, PageServices::kTopLevelBrowser ) || IsEqualGUID( service, PageServices::kWebBrowserApp ) )
        return QueryInterface( iid, object );
    return E_NOINTERFACE;
}

STDMETHODIMP PageBrowser::get_Document( IDispatch** document )
{
    if( document == _null )
        return E_POINTER;
    *document = _null;
    if( !mDocument )
        return E_FAIL;
    return mDocument->QueryInterface( IID_IDispatch, reinterpret_cast<void**>( document ) );
}

// What a page never asks of its browser.
STDMETHODIMP PageBrowser::GoBack()
{
    return E_NOTIMPL;
}

STDMETHODIMP PageBrowser::GoForward()
{
    return E_NOTIMPL;
}

STDMETHODIMP PageBrowser::GoHome()
{
    return E_NOTIMPL;
}

STDMETHODIMP PageBrowser::GoSearch()
{
    return E_NOTIMPL;
}

STDMETHODIMP PageBrowser::Navigate( BSTR URL, VARIANT* Flags, VARIANT* TargetFrameName, VARIANT* PostData,
                                    VARIANT* Headers )
{
    return E_NOTIMPL;
}

STDMETHODIMP PageBrowser::Refresh()
{
    return E_NOTIMPL;
}

STDMETHODIMP PageBrowser::Refresh2( VARIANT* Level )
{
    return E_NOTIMPL;
}

STDMETHODIMP PageBrowser::Stop()
{
    return E_NOTIMPL;
}

STDMETHODIMP PageBrowser::get_Application( IDispatch** ppDisp )
{
    return E_NOTIMPL;
}

STDMETHODIMP PageBrowser::get_Parent( IDispatch** ppDisp )
{
    return E_NOTIMPL;
}

STDMETHODIMP PageBrowser::get_Container( IDispatch** ppDisp )
{
    return E_NOTIMPL;
}

STDMETHODIMP PageBrowser::get_TopLevelContainer( VARIANT_BOOL* pBool )
{
    return E_NOTIMPL;
}

STDMETHODIMP PageBrowser::get_Type( BSTR* Type )
{
    return E_NOTIMPL;
}

STDMETHODIMP PageBrowser::get_Left( LONG* pl )
{
    return E_NOTIMPL;
}

STDMETHODIMP PageBrowser::put_Left( LONG Left )
{
    return E_NOTIMPL;
}

STDMETHODIMP PageBrowser::get_Top( LONG* pl )
{
    return E_NOTIMPL;
}

STDMETHODIMP PageBrowser::put_Top( LONG Top )
{
    return E_NOTIMPL;
}

STDMETHODIMP PageBrowser::get_Width( LONG* pl )
{
    return E_NOTIMPL;
}

STDMETHODIMP PageBrowser::put_Width( LONG Width )
{
    return E_NOTIMPL;
}

STDMETHODIMP PageBrowser::get_Height( LONG* pl )
{
    return E_NOTIMPL;
}

STDMETHODIMP PageBrowser::put_Height( LONG Height )
{
    return E_NOTIMPL;
}

STDMETHODIMP PageBrowser::get_LocationName( BSTR* LocationName )
{
    return E_NOTIMPL;
}

STDMETHODIMP PageBrowser::get_LocationURL( BSTR* LocationURL )
{
    return E_NOTIMPL;
}

STDMETHODIMP PageBrowser::get_Busy( VARIANT_BOOL* pBool )
{
    return E_NOTIMPL;
}

STDMETHODIMP PageBrowser::Quit()
{
    return E_NOTIMPL;
}

STDMETHODIMP PageBrowser::ClientToWindow( int* pcx, int* pcy )
{
    return E_NOTIMPL;
}

STDMETHODIMP PageBrowser::PutProperty( BSTR Property, VARIANT vtValue )
{
    return E_NOTIMPL;
}

STDMETHODIMP PageBrowser::GetProperty( BSTR Property, VARIANT* pvtValue )
{
    return E_NOTIMPL;
}

STDMETHODIMP PageBrowser::get_Name( BSTR* Name )
{
    return E_NOTIMPL;
}

STDMETHODIMP PageBrowser::get_HWND( SHANDLE_PTR* pHWND )
{
    return E_NOTIMPL;
}

STDMETHODIMP PageBrowser::get_FullName( BSTR* FullName )
{
    return E_NOTIMPL;
}

STDMETHODIMP PageBrowser::get_Path( BSTR* Path )
{
    return E_NOTIMPL;
}

STDMETHODIMP PageBrowser::get_Visible( VARIANT_BOOL* pBool )
{
    return E_NOTIMPL;
}

STDMETHODIMP PageBrowser::put_Visible( VARIANT_BOOL Value )
{
    return E_NOTIMPL;
}

STDMETHODIMP PageBrowser::get_StatusBar( VARIANT_BOOL* pBool )
{
    return E_NOTIMPL;
}

STDMETHODIMP PageBrowser::put_StatusBar( VARIANT_BOOL Value )
{
    return E_NOTIMPL;
}

STDMETHODIMP PageBrowser::get_StatusText( BSTR* StatusText )
{
    return E_NOTIMPL;
}

STDMETHODIMP PageBrowser::put_StatusText( BSTR StatusText )
{
    return E_NOTIMPL;
}

STDMETHODIMP PageBrowser::get_ToolBar( int* Value )
{
    return E_NOTIMPL;
}

STDMETHODIMP PageBrowser::put_ToolBar( int Value )
{
    return E_NOTIMPL;
}

STDMETHODIMP PageBrowser::get_MenuBar( VARIANT_BOOL* Value )
{
    return E_NOTIMPL;
}

STDMETHODIMP PageBrowser::put_MenuBar( VARIANT_BOOL Value )
{
    return E_NOTIMPL;
}

STDMETHODIMP PageBrowser::get_FullScreen( VARIANT_BOOL* pbFullScreen )
{
    return E_NOTIMPL;
}

STDMETHODIMP PageBrowser::put_FullScreen( VARIANT_BOOL bFullScreen )
{
    return E_NOTIMPL;
}

STDMETHODIMP PageBrowser::Navigate2( VARIANT* URL, VARIANT* Flags, VARIANT* TargetFrameName, VARIANT* PostData,
                                     VARIANT* Headers )
{
    return E_NOTIMPL;
}

STDMETHODIMP PageBrowser::QueryStatusWB( OLECMDID cmdID, OLECMDF* pcmdf )
{
    return E_NOTIMPL;
}

STDMETHODIMP PageBrowser::ExecWB( OLECMDID cmdID, OLECMDEXECOPT cmdexecopt, VARIANT* pvaIn, VARIANT* pvaOut )
{
    return E_NOTIMPL;
}

STDMETHODIMP PageBrowser::ShowBrowserBar( VARIANT* pvaClsid, VARIANT* pvarShow, VARIANT* pvarSize )
{
    return E_NOTIMPL;
}

STDMETHODIMP PageBrowser::get_ReadyState( READYSTATE* plReadyState )
{
    return E_NOTIMPL;
}

STDMETHODIMP PageBrowser::get_Offline( VARIANT_BOOL* pbOffline )
{
    return E_NOTIMPL;
}

STDMETHODIMP PageBrowser::put_Offline( VARIANT_BOOL bOffline )
{
    return E_NOTIMPL;
}

STDMETHODIMP PageBrowser::get_Silent( VARIANT_BOOL* pbSilent )
{
    return E_NOTIMPL;
}

STDMETHODIMP PageBrowser::put_Silent( VARIANT_BOOL bSilent )
{
    return E_NOTIMPL;
}

STDMETHODIMP PageBrowser::get_RegisterAsBrowser( VARIANT_BOOL* pbRegister )
{
    return E_NOTIMPL;
}

STDMETHODIMP PageBrowser::put_RegisterAsBrowser( VARIANT_BOOL bRegister )
{
    return E_NOTIMPL;
}

STDMETHODIMP PageBrowser::get_RegisterAsDropTarget( VARIANT_BOOL* pbRegister )
{
    return E_NOTIMPL;
}

STDMETHODIMP PageBrowser::put_RegisterAsDropTarget( VARIANT_BOOL bRegister )
{
    return E_NOTIMPL;
}

STDMETHODIMP PageBrowser::get_TheaterMode( VARIANT_BOOL* pbRegister )
{
    return E_NOTIMPL;
}

STDMETHODIMP PageBrowser::put_TheaterMode( VARIANT_BOOL bRegister )
{
    return E_NOTIMPL;
}

STDMETHODIMP PageBrowser::get_AddressBar( VARIANT_BOOL* Value )
{
    return E_NOTIMPL;
}

STDMETHODIMP PageBrowser::put_AddressBar( VARIANT_BOOL Value )
{
    return E_NOTIMPL;
}

STDMETHODIMP PageBrowser::get_Resizable( VARIANT_BOOL* Value )
{
    return E_NOTIMPL;
}

STDMETHODIMP PageBrowser::put_Resizable( VARIANT_BOOL Value )
{
    return E_NOTIMPL;
}

/*
 * Opens a page in stages and takes it apart again with a count of what is left. Open stops at the
 * first stage that fails and keeps what was made, so Close has to test each member before using
 * it. The script reaches back into the host through the handler set in StartScript, which can
 * empty mControl in the middle of a call into the control. Close releases the holders before the
 * things they hold, so that the remaining counts show outside references.
 */
#include "PageHost.h"

#include <cwchar>

namespace
{
const wchar_t kWindowClass[] = L"PageHostWindow";

LRESULT CALLBACK PageWindowProc( HWND window, UINT message, WPARAM wParam, LPARAM lParam )
{
    // Closing any page window ends the run; the pages are closed by their owner.
    if( message == WM_CLOSE )
    {
        // The message does not reach DefWindowProcW, which would destroy the window while the
        // control still lives in it and mWindow still owns the handle.
        PostQuitMessage( 0 );
        return 0;
    }
    return DefWindowProcW( window, message, wParam, lParam );
}

bool RegisterWindowClass()
{
    WNDCLASSEXW windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = &PageWindowProc;
    windowClass.hInstance = GetModuleHandleW( _null );
    windowClass.hCursor = LoadCursorW( _null, reinterpret_cast<LPCWSTR>( IDC_ARROW ) );
    // A window class takes a system colour as its index plus one, cast to a brush.
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>( COLOR_WINDOW + 1 );
    windowClass.lpszClassName = kWindowClass;
    // A second page in the same process finds the class already there, which counts as success.
    return RegisterClassExW( &windowClass ) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

std::wstring Hex( HRESULT result )
{
    wchar_t text[16];
    // E_FAIL gives 0x80004005: ten characters and the terminator, within the 16.
    swprintf( text, 16, L"0x%08lX", static_cast<unsigned long>( result ) );
    return text;
}

// Pixels at 96 dots per inch to HIMETRIC (0.01 mm).
LONG ToHimetric( int pixels )
{
    // MulDiv multiplies in 64 bits and rounds to nearest: 100 pixels are 254000 / 96 = 2645.8, so
    // 2646.
    return MulDiv( pixels, 2540, 96 );
}
} // namespace

PageHost::~PageHost()
{
    // Close runs here for its order of release, which the plain destruction of the members would
    // not keep; the report is dropped.
    std::wstring report;
    Close( report );
}

bool PageHost::Open( const PageObject& page, const std::wstring& pageURL, std::wstring& error )
{
    // The window alone decides whether the page is open. After a failure in a later stage it still
    // exists, so another Open is refused until Close has run.
    if( IsOpen() )
    {
        error = L"a page is already open";
        return false;
    }
    CLSID clsid;
    // Checked before anything is made, so a bad identifier leaves nothing to close.
    if( FAILED( CLSIDFromString( page.mClassID.c_str(), &clsid ) ) )
    {
        error = L"bad class identifier " + page.mClassID;
        return false;
    }
    if( !OpenWindow( page, pageURL, error ) )
        return false;
    RECT position = { 0, 0, page.mWidth, page.mHeight };
    MakeSiteObjects( page, position, pageURL );
    // The page's script runs before the control exists, as in a browser, so
    // that the control finds the page's functions from its first message on.
    return StartScript( page, error ) && CreateControl( clsid, page.mClassID, error ) && LoadParameters( error ) &&
           ActivateControl( page, position, error );
}

bool PageHost::OpenWindow( const PageObject& page, const std::wstring& pageURL, std::wstring& error )
{
    if( !RegisterWindowClass() )
    {
        error = L"cannot register the page window class";
        return false;
    }
    // The page's size is that of the client area. AdjustWindowRect moves left and top below zero,
    // so the outer size is a difference: with 8-pixel side borders a width of 300 becomes -8 to
    // 308, which is 316.
    RECT frameRect = { 0, 0, page.mWidth, page.mHeight };
    AdjustWindowRect( &frameRect, WS_OVERLAPPEDWINDOW, FALSE );
    std::wstring title = L"pagehost - " + pageURL;
    mWindow.Reset( CreateWindowExW( 0, kWindowClass, title.c_str(), WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                                    CW_USEDEFAULT, CW_USEDEFAULT, frameRect.right - frameRect.left,
                                    frameRect.bottom - frameRect.top, _null, _null, GetModuleHandleW( _null ),
                                    _null ) );
    if( !mWindow.IsValid() )
    {
        error = L"cannot create the page window";
        return false;
    }
    ShowWindow( mWindow.Get(), SW_SHOW );
    UpdateWindow( mWindow.Get() );
    return true;
}

void PageHost::MakeSiteObjects( const PageObject& page, const RECT& position, const std::wstring& pageURL )
{
    // Each object is made with the one reference that its ComPtr takes over.
    mFrame.Attach( new PageFrame( mWindow.Get() ) );
    // The frame has to exist before the site, which is given it and holds the second of the two
    // frame references that Close expects.
    mSite.Attach( new PageSite( mWindow.Get(), position, pageURL, mFrame.Get() ) );
    mBag.Attach( new PagePropertyBag( page.mParams ) );
}

bool PageHost::StartScript( const PageObject& page, std::wstring& error )
{
    mScript.Attach( new PageScript( mWindow.Get(), page.mName ) );
    // Set before Start, because the script's blocks run inside Start and may already call
    // pagehost.close() twice. There is no control then, and RemoveControl does nothing.
    mScript->SetCloseNow( [this] { RemoveControl(); } );
    if( !mScript->Start( page.mScripts, error ) )
        return false;
    mDocument.Attach( new PageDocument( mScript.Get() ) );
    mBrowser.Attach( new PageBrowser( mDocument.Get() ) );
    mSite->SetBrowser( mBrowser.Get() );
    return true;
}

bool PageHost::CreateControl( REFCLSID clsid, const std::wstring& classID, std::wstring& error )
{
    HRESULT result = CoCreateInstance( clsid, _null, CLSCTX_INPROC_SERVER, IID_IOleObject, mControl.ReceiveVoid() );
    // The pointer is tested as well as the result, since later stages use mControl without a test.
    if( FAILED( result ) || !mControl )
    {
        mControl.Reset();
        error = L"cannot create the control " + classID + L": " + Hex( result );
        return false;
    }
    // The sink stays connected for the control's whole life, so the connection number is not kept.
    // Close asks the sink whether the control was destroyed.
    mEndSink.Attach( new ControlEndSink );
    DWORD connection = 0;
    mControl->Advise( mEndSink.Get(), &connection );
    return true;
}

bool PageHost::LoadParameters( std::wstring& error )
{
    // Zero stands when the control does not fill it in: the site is then given after the
    // parameters.
    DWORD status = 0;
    mControl->GetMiscStatus( DVASPECT_CONTENT, &status );
    if( status & OLEMISC_SETCLIENTSITEFIRST )
    {
        mControl->SetClientSite( mSite.Get() );
        mSiteSet = true;
    }
    ComPtr<IPersistPropertyBag> persist;
    HRESULT result = mControl.As( IID_IPersistPropertyBag, &persist );
    if( FAILED( result ) || !persist )
    {
        error = L"the control has no IPersistPropertyBag";
        return false;
    }
    result = persist->Load( mBag.Get(), _null );
    persist.Reset();
    if( FAILED( result ) )
    {
        error = L"loading the parameters failed: " + Hex( result );
        return false;
    }
    // Reached only after a successful load. If the load fails before the site was given, mSiteSet
    // stays false and ReleaseControl does not take a site back.
    if( !mSiteSet )
    {
        mControl->SetClientSite( mSite.Get() );
        mSiteSet = true;
    }
    return true;
}

bool PageHost::ActivateControl( const PageObject& page, const RECT& position, std::wstring& error )
{
    // A page of 640 by 480 pixels gives an extent of 16933 by 12700.
    SIZEL extent = { ToHimetric( page.mWidth ), ToHimetric( page.mHeight ) };
    mControl->SetExtent( DVASPECT_CONTENT, &extent );
    // The page's script may remove the control while it activates, giving
    // away the last reference the page holds (the control keeps itself for
    // the call): then the activation has nothing left to fail.
    HRESULT result = mControl->DoVerb( OLEIVERB_INPLACEACTIVATE, _null, mSite.Get(), 0, mWindow.Get(), &position );
    if( FAILED( result ) && mControl )
    {
        error = L"activating the control failed: " + Hex( result );
        return false;
    }
    return true;
}

HWND PageHost::GetControlWindow() const
{
    ComPtr<IOleInPlaceObject> inPlace;
    if( FAILED( mControl.As( IID_IOleInPlaceObject, &inPlace ) ) )
        return _null;
    // Stays null, and so answers null, when GetWindow fails.
    HWND window = _null;
    inPlace->GetWindow( &window );
    return window;
}

bool PageHost::PreTranslate( MSG& message )
{
    // Only messages from WM_KEYFIRST to WM_KEYLAST are offered; others, mouse messages included,
    // answer false at once.
    if( !mFrame || message.message < WM_KEYFIRST || message.message > WM_KEYLAST )
        return false;
    // The object may give up UI activation (and the frame its reference) inside the call.
    ComPtr<IOleInPlaceActiveObject> active( mFrame->GetActiveObject() );
    if( !active )
        return false;
    // S_OK means that the object used the key. S_FALSE or an error leaves the message to the
    // caller.
    return active->TranslateAccelerator( &message ) == S_OK;
}

// The caller must have checked that mControl is set. During the calls below mControl is already
// null, so a nested RemoveControl does nothing and the control is not released twice.
ULONG PageHost::ReleaseControl()
{
    // Taken out first: the control may call back into the page meanwhile.
    ComPtr<IOleObject> control;
    control.Swap( mControl );
    control->Close( OLECLOSE_NOSAVE );
    if( mSiteSet )
        control->SetClientSite( _null );
    mSiteSet = false;
    // Detach hands over the reference without releasing it, so that the count returned by the last
    // Release can be read; 0 means that no references are left.
    return control.Detach()->Release();
}

void PageHost::RemoveControl()
{
    if( mControl )
        ReleaseControl();
}

bool PageHost::Close( std::wstring& report )
{
    report.clear();
    if( mControl )
    {
        ULONG left = ReleaseControl();
        if( left != 0 )
            report += L"the control still holds " + std::to_wstring( left ) + L" references; ";
    }
    mSiteSet = false;
    // The sink outlives RemoveControl, so a control that the script removed earlier is checked
    // here too.
    if( mEndSink && !mEndSink->IsControlGone() )
        report += L"the control is still alive; ";
    mEndSink.Reset();
    // The site drops its browser first. After that a count of 1 is mBrowser alone, and a count of
    // 3 is reported as 2 left.
    if( mSite )
        mSite->SetBrowser( _null );
    if( mBrowser && mBrowser->GetReferenceCount() != 1 )
        report += L"browser references left: " + std::to_wstring( mBrowser->GetReferenceCount() - 1 ) + L"; ";
    mBrowser.Reset();
    if( mDocument && mDocument->GetReferenceCount() != 1 )
        report += L"document references left: " + std::to_wstring( mDocument->GetReferenceCount() - 1 ) + L"; ";
    mDocument.Reset();
    if( mScript )
    {
        // The engine holds references on the script site and the named object until Stop closes
        // it, so both counts are read afterwards.
        mScript->Stop();
        if( mScript->GetReferenceCount() != 1 )
            report += L"script site references left: " + std::to_wstring( mScript->GetReferenceCount() - 1 ) + L"; ";
        if( mScript->GetObjectReferences() != 0 )
            report += L"script object references left: " + std::to_wstring( mScript->GetObjectReferences() ) + L"; ";
    }
    mScript.Reset();
    if( mSite && mSite->GetReferenceCount() != 1 )
        report += L"site references left: " + std::to_wstring( mSite->GetReferenceCount() - 1 ) + L"; ";
    // Two references are expected, mFrame and the one the site holds; this must therefore run
    // before mSite is reset. A count of 3 is reported as 1 left.
    if( mFrame && mFrame->GetReferenceCount() != 2 )
        report += L"frame references left: " + std::to_wstring( mFrame->GetReferenceCount() - 2 ) + L"; ";
    if( mBag && mBag->GetReferenceCount() != 1 )
        report += L"bag references left: " + std::to_wstring( mBag->GetReferenceCount() - 1 ) + L"; ";
    if( mFrame && mFrame->GetActiveObject() != _null )
        report += L"the control is still the frame's active object; ";
    mBag.Reset();
    mSite.Reset();
    mFrame.Reset();
    // The window goes last, as the site, the frame and the script object were given its handle.
    mWindow.Reset();
    return report.empty();
}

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
    windowClass.hInstance = GetModuleHandleW( nullptr );
    windowClass.hCursor = LoadCursorW( nullptr, reinterpret_cast<LPCWSTR>( IDC_ARROW ) );
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>( COLOR_WINDOW + 1 );
    windowClass.lpszClassName = kWindowClass;
    return RegisterClassExW( &windowClass ) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

std::wstring Hex( HRESULT result )
{
    wchar_t text[16];
    swprintf( text, 16, L"0x%08lX", static_cast<unsigned long>( result ) );
    return text;
}

// Pixels at 96 dots per inch to HIMETRIC (0.01 mm).
LONG ToHimetric( int pixels )
{
    return MulDiv( pixels, 2540, 96 );
}
} // namespace

PageHost::~PageHost()
{
    std::wstring report;
    Close( report );
}

bool PageHost::Open( const PageObject& page, const std::wstring& pageURL, std::wstring& error )
{
    if( IsOpen() )
    {
        error = L"a page is already open";
        return false;
    }
    CLSID clsid;
    if( FAILED( CLSIDFromString( page.mClassID.c_str(), &clsid ) ) )
    {
        error = L"bad class identifier " + page.mClassID;
        return false;
    }
    if( !RegisterWindowClass() )
    {
        error = L"cannot register the page window class";
        return false;
    }
    RECT frameRect = { 0, 0, page.mWidth, page.mHeight };
    AdjustWindowRect( &frameRect, WS_OVERLAPPEDWINDOW, FALSE );
    std::wstring title = L"pagehost - " + pageURL;
    mWindow = CreateWindowExW( 0, kWindowClass, title.c_str(), WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, CW_USEDEFAULT,
                               CW_USEDEFAULT, frameRect.right - frameRect.left, frameRect.bottom - frameRect.top,
                               nullptr, nullptr, GetModuleHandleW( nullptr ), nullptr );
    if( mWindow == nullptr )
    {
        error = L"cannot create the page window";
        return false;
    }
    ShowWindow( mWindow, SW_SHOW );
    UpdateWindow( mWindow );

    RECT position = { 0, 0, page.mWidth, page.mHeight };
    mFrame = new PageFrame( mWindow );
    mSite = new PageSite( mWindow, position, pageURL, mFrame );
    mBag = new PagePropertyBag( page.mParams );

    HRESULT result =
        CoCreateInstance( clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IOleObject, reinterpret_cast<void**>( &mControl ) );
    if( FAILED( result ) || mControl == nullptr )
    {
        mControl = nullptr;
        error = L"cannot create the control " + page.mClassID + L": " + Hex( result );
        return false;
    }
    DWORD status = 0;
    mControl->GetMiscStatus( DVASPECT_CONTENT, &status );
    if( status & OLEMISC_SETCLIENTSITEFIRST )
    {
        mControl->SetClientSite( mSite );
        mSiteSet = true;
    }
    IPersistPropertyBag* persist = nullptr;
    result = mControl->QueryInterface( IID_IPersistPropertyBag, reinterpret_cast<void**>( &persist ) );
    if( FAILED( result ) || persist == nullptr )
    {
        error = L"the control has no IPersistPropertyBag";
        return false;
    }
    result = persist->Load( mBag, nullptr );
    persist->Release();
    if( FAILED( result ) )
    {
        error = L"loading the parameters failed: " + Hex( result );
        return false;
    }
    if( !mSiteSet )
    {
        mControl->SetClientSite( mSite );
        mSiteSet = true;
    }
    SIZEL extent = { ToHimetric( page.mWidth ), ToHimetric( page.mHeight ) };
    mControl->SetExtent( DVASPECT_CONTENT, &extent );
    result = mControl->DoVerb( OLEIVERB_INPLACEACTIVATE, nullptr, mSite, 0, mWindow, &position );
    if( FAILED( result ) )
    {
        error = L"activating the control failed: " + Hex( result );
        return false;
    }
    return true;
}

HWND PageHost::GetControlWindow() const
{
    if( mControl == nullptr )
        return nullptr;
    IOleInPlaceObject* inPlace = nullptr;
    if( FAILED( mControl->QueryInterface( IID_IOleInPlaceObject, reinterpret_cast<void**>( &inPlace ) ) ) )
        return nullptr;
    HWND window = nullptr;
    inPlace->GetWindow( &window );
    inPlace->Release();
    return window;
}

bool PageHost::PreTranslate( MSG& message )
{
    if( mFrame == nullptr || message.message < WM_KEYFIRST || message.message > WM_KEYLAST )
        return false;
    IOleInPlaceActiveObject* active = mFrame->GetActiveObject();
    if( active == nullptr )
        return false;
    // The object may give up UI activation (and the frame its reference) inside the call.
    active->AddRef();
    bool taken = active->TranslateAccelerator( &message ) == S_OK;
    active->Release();
    return taken;
}

bool PageHost::Close( std::wstring& report )
{
    report.clear();
    if( mControl != nullptr )
    {
        mControl->Close( OLECLOSE_NOSAVE );
        if( mSiteSet )
            mControl->SetClientSite( nullptr );
        ULONG left = mControl->Release();
        mControl = nullptr;
        if( left != 0 )
            report += L"the control still holds " + std::to_wstring( left ) + L" references; ";
    }
    mSiteSet = false;
    if( mSite != nullptr && mSite->GetReferenceCount() != 1 )
        report += L"site references left: " + std::to_wstring( mSite->GetReferenceCount() - 1 ) + L"; ";
    if( mFrame != nullptr && mFrame->GetReferenceCount() != 2 )
        report += L"frame references left: " + std::to_wstring( mFrame->GetReferenceCount() - 2 ) + L"; ";
    if( mBag != nullptr && mBag->GetReferenceCount() != 1 )
        report += L"bag references left: " + std::to_wstring( mBag->GetReferenceCount() - 1 ) + L"; ";
    if( mFrame != nullptr && mFrame->GetActiveObject() != nullptr )
        report += L"the control is still the frame's active object; ";
    if( mBag != nullptr )
        mBag->Release();
    if( mSite != nullptr )
        mSite->Release();
    if( mFrame != nullptr )
        mFrame->Release();
    mBag = nullptr;
    mSite = nullptr;
    mFrame = nullptr;
    if( mWindow != nullptr )
        DestroyWindow( mWindow );
    mWindow = nullptr;
    return report.empty();
}

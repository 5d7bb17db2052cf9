/*
 * Builds the control DLL that the framework's tests load: a control with a text and a count
 * property, an empty property page and the registration exports. sState is the channel to the
 * tests, which fetch its address through FrameworkTestState. They set its throw, fail and
 * reactivate fields beforehand, and the control's callbacks act on these and record what happened.
 */
#include "TestControl.h"

#include "Platform/UniqueHandle.h"
#include "TestControlState.h"
#include "framework/ExceptionBarrier.h"
#include "framework/Registration.h"

#include <cwchar>
#include <new>
#include <stdexcept>

namespace
{
// One record for the whole DLL, so it outlives the controls and can still be read after the last
// one is gone.
TestControlState sState = {};
TestModule theApp;

// Values other than the two below do nothing, so callers pass the current setting without checking
// it.
void Throw( TestThrow what )
{
    if( what == TestThrow::OutOfMemory )
        throw std::bad_alloc();
    if( what == TestThrow::Other )
        throw std::runtime_error( "thrown by the test control" );
}
} // namespace

// C linkage keeps the name plain, so that GetProcAddress finds it. The pointer refers to static
// data of the DLL and is valid only while the module stays loaded.
extern "C" __declspec( dllexport ) TestControlState* FrameworkTestState()
{
    return &sState;
}

BOOL TestModule::InitInstance()
{
    return COleControlModule::InitInstance();
}

int TestModule::ExitInstance()
{
    return COleControlModule::ExitInstance();
}

// --- The control.

IMPLEMENT_DYNCREATE( TestControl, COleControl )
IMPLEMENT_OLECREATE_EX( TestControl, TEST_CONTROL_PROGID, 0x7C1B0F2E, 0x5A43, 0x4E8B, 0x9D, 0x61, 0x3F, 0x2A, 0x8C,
                        0x0E, 0x1B, 0x04 )

BOOL TestControl::TestControlFactory::UpdateRegistry( BOOL bRegister )
{
    // The first 1 and 1 are the resource IDs of the type name and the toolbox bitmap; the closing
    // 1 and 0 are the version, registered as "1.0".
    if( bRegister )
        return AfxOleRegisterControlClass( AfxGetInstanceHandle(), m_clsid, m_lpszProgID, 1, 1,
                                           afxRegApartmentThreading, kTestControlMiscStatus, kTestLibraryID, 1, 0 );
    return AfxOleUnregisterClass( m_clsid, m_lpszProgID );
}

BEGIN_INTERFACE_MAP( TestControl, COleControl )
    INTERFACE_PART( TestControl, IID_IObjectSafety, ObjSafe )
END_INTERFACE_MAP()

BEGIN_MESSAGE_MAP( TestControl, COleControl )
    ON_OLEVERB( AFX_IDS_VERB_PROPERTIES, OnProperties )
    ON_WM_CREATE()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

BEGIN_DISPATCH_MAP( TestControl, COleControl )
END_DISPATCH_MAP()

BEGIN_EVENT_MAP( TestControl, COleControl )
END_EVENT_MAP()

TestControl::TestControl() : mCount( 0 ), mSubclassedWindow( _null ), mOldWndProc( _null )
{
    InitializeIIDs( &kTestDispatchID, &kTestEventsID );
    // Paired with the decrement in the destructor; the tests read 0 as proof that a refused or
    // failed object is gone.
    ++sState.mLiveControls;
}

TestControl::~TestControl()
{
    // The window may be gone before the control, hence IsWindow. If it still lives, it gets its
    // old procedure back and loses the pointer to this object, or a later message would reach a
    // destroyed control.
    if( mSubclassedWindow != _null && IsWindow( mSubclassedWindow ) )
    {
        SetWindowLongPtrW( mSubclassedWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>( mOldWndProc ) );
        SetWindowLongPtrW( mSubclassedWindow, GWLP_USERDATA, 0 );
    }
    --sState.mLiveControls;
}

void TestControl::Record()
{
    // wcsncpy writes no terminator when the text fills the limit, so the next line sets one. A
    // text of 300 characters is recorded as its first 255.
    wcsncpy( sState.mText, mText.c_str(), 255 );
    sState.mText[255] = 0;
    sState.mCount = mCount;
}

void TestControl::DoPropExchange( CPropExchange* pPX )
{
    // Counted before the possible throw, so that a failed exchange is seen too.
    ++sState.mExchangeCalls;
    Throw( sState.mThrowInExchange );
    // The order of the calls is the order in the stored stream block: version, the base class's
    // extent, text, count. Moving a line changes the stored format.
    ExchangeVersion( pPX, 0x10000 );
    COleControl::DoPropExchange( pPX );
    PX_String( pPX, L"text", mText );
    PX_Long( pPX, L"count", mCount );
    // Reached when saving as well as loading, but not after an exception, so the record shows the
    // last exchange that ran to its end.
    Record();
}

STDMETHODIMP TestControl::GetClassID( CLSID* clsid )
{
    if( clsid == _null )
        return E_POINTER;
    *clsid = guid;
    return S_OK;
}

UINT TestControl::GetTypeInfoCount()
{
    return 1;
}

HRESULT TestControl::GetTypeLib( LCID lcid, LPTYPELIB* ppTypeLib )
{
    // Finds version 1.0 of the library through the registry, so it depends on DllRegisterServer
    // having run.
    return LoadRegTypeLib( kTestLibraryID, 1, 0, lcid, ppTypeLib );
}

CTypeLibCache* TestControl::GetTypeLibCache()
{
    AFX_MANAGE_STATE( AfxGetStaticModuleState() );
    return AfxGetTypeLibCache( &kTestLibraryID );
}

LPCLSID TestControl::GetPropPageIDs( ULONG& cPropPages )
{
    // Static, because the caller reads the array after this method has returned.
    static CLSID pages[1] = { kTestPageID };
    cPropPages = 1;
    return pages;
}

UINT TestControl::GetUserTypeNameID()
{
    return 1;
}

DWORD TestControl::GetMiscStatus()
{
    return kTestControlMiscStatus;
}

BOOL TestControl::PreTranslateMessage( MSG* pMsg )
{
    // TRUE reports the Tab key as handled, and the base class does not see it.
    if( pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_TAB )
        return TRUE;
    return COleControl::PreTranslateMessage( pMsg );
}

void TestControl::OnClose( DWORD dwSaveOption )
{
    ++sState.mCloseCalls;
    COleControl::OnClose( dwSaveOption );
}

void TestControl::OnDraw( HDC dc, const RECT& bounds, const RECT& )
{
    ++sState.mPaintCalls;
    UniqueBrush brush( CreateSolidBrush( RGB( 0x20, 0x40, 0xA0 ) ) );
    FillRect( dc, &bounds, brush.Get() );
}

int TestControl::OnCreate( LPCREATESTRUCT createStruct )
{
    // Creation can be made to fail at two stages: the throw comes before the base class has
    // created anything, while mFailCreate is looked at only after its OnCreate has succeeded.
    ++sState.mCreateCalls;
    Throw( sState.mThrowInCreate );
    if( sState.mReactivateInCreate )
    {
        // As a container closing the control from inside its creation, and
        // the control coming up again at once.
        sState.mReactivateInCreate = FALSE;
        InPlaceDeactivate();
        OnActivateInPlace( TRUE, _null );
        return 0;
    }
    if( COleControl::OnCreate( createStruct ) == -1 || sState.mFailCreate )
        return -1;
    // The window is found through the control's device context, as a real control does.
    HDC dc = GetDC( _null, OLEDC_PAINTBKGND );
    HWND window = WindowFromDC( dc );
    // Given back before the window is checked, so that the failing path returns it too.
    ReleaseDC( dc );
    if( window == _null )
        return -1;
    mSubclassedWindow = window;
    sState.mSubclassedWindow = window;
    // The pointer is stored before the procedure is replaced, because SubclassProc finds its
    // control through it from the first message on.
    SetWindowLongPtrW( window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>( this ) );
    mOldWndProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW( window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>( &TestControl::SubclassProc ) ) );
    // Comes after the subclassing, so that messages sent during activation already pass through
    // SubclassProc. A failed activation is recorded but does not fail the creation.
    sState.mUIActiveInCreate = SUCCEEDED( OnActivateInPlace( TRUE, _null ) ) && IsUIActive();
    return 0;
}

void TestControl::OnDestroy()
{
    ++sState.mDestroyCalls;
    COleControl::OnDestroy();
}

LRESULT CALLBACK TestControl::SubclassProc( HWND window, UINT message, WPARAM wParam, LPARAM lParam )
{
    TestControl* control = reinterpret_cast<TestControl*>( GetWindowLongPtrW( window, GWLP_USERDATA ) );
    // The old procedure is still null until OnCreate has stored it, and the control is null once
    // the destructor has cleared the user data. The default procedure answers in both cases.
    if( control == _null || control->mOldWndProc == _null )
        return DefWindowProcW( window, message, wParam, lParam );
    ++sState.mSubclassMessages;
    // The stored value may be a handle instead of a plain function address, so it must go through
    // CallWindowProcW and not be called directly.
    return CallWindowProcW( control->mOldWndProc, window, message, wParam, lParam );
}

IMPLEMENT_INTERFACE_PART_IUNKNOWN( TestControl, ObjSafe )

STDMETHODIMP TestControl::XObjSafe::GetInterfaceSafetyOptions( REFIID, DWORD* supported, DWORD* enabled )
{
    if( supported == _null || enabled == _null )
        return E_POINTER;
    *supported = *enabled = INTERFACESAFE_FOR_UNTRUSTED_CALLER | INTERFACESAFE_FOR_UNTRUSTED_DATA;
    return S_OK;
}

STDMETHODIMP TestControl::XObjSafe::SetInterfaceSafetyOptions( REFIID, DWORD, DWORD )
{
    // Accepts every request and stores nothing; GetInterfaceSafetyOptions goes on reporting its
    // fixed options.
    return S_OK;
}

// --- The property page.

IMPLEMENT_DYNCREATE( TestPage, COlePropertyPage )
IMPLEMENT_OLECREATE_EX( TestPage, L"FrameworkTest.TestPage.1", 0x7C1B0F2E, 0x5A43, 0x4E8B, 0x9D, 0x61, 0x3F, 0x2A, 0x8C,
                        0x0E, 0x1B, 0x05 )

BOOL TestPage::TestPageFactory::UpdateRegistry( BOOL bRegister )
{
    // 2 is the string ID of the page's name. No ProgID is registered, so null is passed when
    // unregistering.
    if( bRegister )
        return AfxOleRegisterPropertyPageClass( AfxGetInstanceHandle(), m_clsid, 2, afxRegDefault );
    return AfxOleUnregisterClass( m_clsid, _null );
}

BEGIN_MESSAGE_MAP( TestPage, COlePropertyPage )
END_MESSAGE_MAP()

TestPage::TestPage() : COlePropertyPage( 201, 200 ) {}

void TestPage::DoDataExchange( CDataExchange* pDX )
{
    DDP_PostProcessing( pDX );
}

// --- Registration exports.

STDAPI DllRegisterServer()
{
    // The instance handle and the factory list depend on the module state, so it is switched to
    // this DLL before either is used.
    AFX_MANAGE_STATE( AfxGetStaticModuleState() );
    return ExceptionBarrier(
        []
        {
            // The type library comes first, and a failure there leaves the classes untouched. The
            // two error codes tell the caller which half failed.
            if( !AfxOleRegisterTypeLib( AfxGetInstanceHandle(), kTestLibraryID ) )
                return SELFREG_E_TYPELIB;
            // Reaches UpdateRegistry of the control's and the page's factories, with TRUE to
            // register.
            if( !COleObjectFactory::UpdateRegistryAll( TRUE ) )
                return SELFREG_E_CLASS;
            return S_OK;
        } );
}

STDAPI DllUnregisterServer()
{
    AFX_MANAGE_STATE( AfxGetStaticModuleState() );
    return ExceptionBarrier(
        []
        {
            // A library that is not registered has to count as removed, since the tests call this
            // export twice in a row and expect S_OK both times.
            if( !AfxOleUnregisterTypeLib( kTestLibraryID, 1, 0 ) )
                return SELFREG_E_TYPELIB;
            if( !COleObjectFactory::UpdateRegistryAll( FALSE ) )
                return SELFREG_E_CLASS;
            return S_OK;
        } );
}

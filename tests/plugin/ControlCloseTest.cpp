// The real control in a container of the test's own that closes it from
// inside the page's "pluginok", which the control calls while its window is
// being created: the container closes it every time, once, or once and gives
// its site and its reference back only after the activation has returned, or
// all of that at once inside the call, as a browser does when the page's
// script removes the control's element. The container is made of the page
// host's site objects; its page script runs in the JScript engine and asks
// for the container's action with a second pagehost.close().
#include "../Common/WaitUntil.h"
#include "ControlEndSink.h"
#include "ControlMessages.h"
#include "HostWindowFixture.h"
#include "InstallFixture.h"
#include "PageBrowser.h"
#include "PageScript.h"
#include "PageSite.h"
#include "ZentuviaOCXCtrl.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
using plugintest::CountThreads;

// The page's window: it keeps WM_CLOSE for itself, so that the script's
// first, deferred close does nothing here.
LRESULT CALLBACK PageWindowProc( HWND window, UINT message, WPARAM wParam, LPARAM lParam )
{
    if( message == WM_CLOSE )
        return 0;
    return DefWindowProcW( window, message, wParam, lParam );
}

// A site whose service lookup can be made to throw, as code of a container
// may: the exception reaches the control inside its window procedure.
class ThrowingSite : public PageSite
{
public:
    using PageSite::PageSite;
    STDMETHODIMP QueryService( REFGUID service, REFIID iid, void** object ) override
    {
        if( mThrow )
            throw std::runtime_error( "thrown by the container" );
        return PageSite::QueryService( service, iid, object );
    }

    bool mThrow = false;
};

BOOL CALLBACK CountWindow( HWND, LPARAM count )
{
    ++*reinterpret_cast<int*>( count );
    return TRUE;
}

class ControlCloseTest : public plugintest::InstallFixture
{
protected:
    void SetUp() override
    {
        plugintest::InstallFixture::SetUp();
        ASSERT_EQ( OleInitialize( _null ), S_OK );
        ASSERT_EQ( CoRegisterClassObject( ZentuviaOCXCtrl::factory.m_clsid,
                                          static_cast<IClassFactory*>( &ZentuviaOCXCtrl::factory ),
                                          CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &mClassRegistration ),
                   S_OK );
        WNDCLASSW windowClass = {};
        windowClass.lpfnWndProc = &PageWindowProc;
        windowClass.hInstance = GetModuleHandleW( _null );
        windowClass.lpszClassName = L"ControlCloseTestPage";
        RegisterClassW( &windowClass );
        mPage = CreateWindowExW( 0, windowClass.lpszClassName, L"page", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0,
                                 400, 300, _null, _null, GetModuleHandleW( _null ), _null );
        ASSERT_NE( mPage, _null );
        mFrame.Attach( new PageFrame( mPage ) );
        mSite.Attach( new ThrowingSite( mPage, mPosition, L"http://127.0.0.1/close.html", mFrame.Get() ) );
        mScript.Attach( new PageScript( mPage, L"close" ) );
        std::wstring error;
        ASSERT_TRUE( mScript->Start( { L"function pluginok() { pagehost.log( 'pluginok' );"
                                       L"  pagehost.close(); pagehost.close(); }" },
                                     error ) )
            << std::string( error.begin(), error.end() );
        mDocument.Attach( new PageDocument( mScript.Get() ) );
        mBrowser.Attach( new PageBrowser( mDocument.Get() ) );
        mSite->SetBrowser( mBrowser.Get() );
        mEndSink.Attach( new ControlEndSink );
    }

    void TearDown() override
    {
        // Each holds the next: the browser its document, the document its script.
        mSite->SetBrowser( _null );
        EXPECT_EQ( mBrowser->GetReferenceCount(), 1u );
        mBrowser.Reset();
        EXPECT_EQ( mDocument->GetReferenceCount(), 1u );
        mDocument.Reset();
        mScript->Stop();
        EXPECT_EQ( mScript->GetReferenceCount(), 1u );
        EXPECT_EQ( mScript->GetObjectReferences(), 0u );
        mScript.Reset();
        EXPECT_EQ( mSite->GetReferenceCount(), 1u ) << "the control gave its site back";
        EXPECT_EQ( mFrame->GetReferenceCount(), 2u ) << "the site's and the test's";
        EXPECT_EQ( mFrame->GetActiveObject(), _null );
        mSite.Reset();
        mFrame.Reset();
        DestroyWindow( mPage );
        if( mClassRegistration != 0 )
            CoRevokeClassObject( mClassRegistration );
        OleUninitialize();
        plugintest::InstallFixture::TearDown();
    }

    // The control as the page's <object>, its parameters loaded (none) and
    // its site set first, as a browser does; the test's one reference.
    IOleObject* CreateControl()
    {
        IOleObject* control = _null;
        EXPECT_EQ( CoCreateInstance( ZentuviaOCXCtrl::factory.m_clsid, _null, CLSCTX_INPROC_SERVER, IID_IOleObject,
                                     reinterpret_cast<void**>( &control ) ),
                   S_OK );
        if( control == _null )
            return _null;
        DWORD connection = 0;
        EXPECT_EQ( control->Advise( mEndSink.Get(), &connection ), S_OK );
        EXPECT_EQ( control->SetClientSite( mSite.Get() ), S_OK );
        ComPtr<IPersistPropertyBag> persist;
        EXPECT_EQ( control->QueryInterface( IID_IPersistPropertyBag, persist.ReceiveVoid() ), S_OK );
        if( persist )
            EXPECT_EQ( persist->InitNew(), S_OK );
        return control;
    }

    size_t PluginokCalls() const
    {
        size_t calls = 0;
        for( const std::wstring& line : mScript->GetLogLines() )
            calls += line == L"pluginok";
        return calls;
    }

    int PageChildWindows() const
    {
        int count = 0;
        EnumChildWindows( mPage, &CountWindow, reinterpret_cast<LPARAM>( &count ) );
        return count;
    }

    bool ControlIsGone() const { return mEndSink->IsControlGone(); }

    DWORD mClassRegistration = 0;
    HWND mPage = _null;
    RECT mPosition = { 0, 0, 320, 200 };
    ComPtr<PageFrame> mFrame;
    ComPtr<ThrowingSite> mSite;
    ComPtr<PageScript> mScript;
    ComPtr<PageDocument> mDocument;
    ComPtr<PageBrowser> mBrowser;
    ComPtr<ControlEndSink> mEndSink;
};

TEST_F( ControlCloseTest, AContainerClosingTheControlInsidePluginokEndsItsLifeThere )
{
    enum class Action
    {
        kCloseEveryTime,         // closes whenever "pluginok" comes, keeps the site
        kCloseOnce,              // closes the first time, keeps the site
        kCloseThenLetGoAfter,    // closes; site and reference go after the activation
        kCloseAndLetGoInsideCall // closes, drops the site and its reference inside the call
    };
    const Action actions[] = { Action::kCloseEveryTime, Action::kCloseOnce, Action::kCloseThenLetGoAfter,
                               Action::kCloseAndLetGoInsideCall };
    for( Action action : actions )
    {
        SCOPED_TRACE( static_cast<int>( action ) );
        const int threadsBefore = CountThreads();
        const size_t pluginokBefore = PluginokCalls();
        IOleObject* control = CreateControl();
        ASSERT_NE( control, _null );
        int closes = 0;
        mScript->SetCloseNow(
            [&]
            {
                // Bounded, so that a control that comes up again and again ends.
                if( control == _null || ++closes > 5 || ( action == Action::kCloseOnce && closes > 1 ) )
                    return;
                control->Close( OLECLOSE_NOSAVE );
                if( action == Action::kCloseAndLetGoInsideCall )
                {
                    control->SetClientSite( _null );
                    control->Release();
                    control = _null;
                }
            } );

        const HRESULT activation =
            control != _null ? control->DoVerb( OLEIVERB_INPLACEACTIVATE, _null, mSite.Get(), 0, mPage, &mPosition )
                             : E_FAIL;
        mScript->SetCloseNow( _null );
        EXPECT_EQ( PluginokCalls(), pluginokBefore + 1 ) << "the closed control does not come up again";
        EXPECT_EQ( PageChildWindows(), 0 ) << "no window is left for the closed control";
        EXPECT_FALSE( mSite->IsInPlaceActive() );
        if( action == Action::kCloseAndLetGoInsideCall )
        {
            EXPECT_EQ( control, _null );
            EXPECT_TRUE( ControlIsGone() ) << "the control went with the activation's end";
        }
        else
        {
            EXPECT_TRUE( FAILED( activation ) ) << "the control was closed while it activated";
            EXPECT_FALSE( ControlIsGone() );
            EXPECT_EQ( control->SetClientSite( _null ), S_OK );
            EXPECT_EQ( control->Release(), 0u );
            EXPECT_TRUE( ControlIsGone() );
        }
        EXPECT_TRUE( WaitUntil( [threadsBefore] { return CountThreads() <= threadsBefore; } ) )
            << CountThreads() << " threads, " << threadsBefore << " before";
    }
}

// A C++ exception from inside a message's handling must not unwind through
// the system's frames: the window procedure ends it, answers 0 and gives its
// reference on the control back.
TEST_F( ControlCloseTest, AnExceptionInsideAMessageStaysInsideTheWindowProcedure )
{
    IOleObject* control = CreateControl();
    ASSERT_NE( control, _null );
    ASSERT_EQ( control->DoVerb( OLEIVERB_INPLACEACTIVATE, _null, mSite.Get(), 0, mPage, &mPosition ), S_OK );
    ComPtr<IOleInPlaceObject> inPlace;
    ASSERT_EQ( control->QueryInterface( IID_IOleInPlaceObject, inPlace.ReceiveVoid() ), S_OK );
    HWND window = _null;
    ASSERT_EQ( inPlace->GetWindow( &window ), S_OK );
    inPlace.Reset();
    const size_t before = PluginokCalls();

    mSite->mThrow = true;
    bool escaped = false;
    LRESULT answer = -1;
    try
    {
        answer = SendMessageW( window, WM_PLUGIN_CALLSCRIPT, reinterpret_cast<WPARAM>( L"pluginok" ), 0 );
    }
    catch( ... )
    {
        escaped = true;
    }
    mSite->mThrow = false;
    EXPECT_FALSE( escaped );
    EXPECT_EQ( answer, 0 );
    EXPECT_EQ( PluginokCalls(), before );

    SendMessageW( window, WM_PLUGIN_CALLSCRIPT, reinterpret_cast<WPARAM>( L"pluginok" ), 0 );
    EXPECT_EQ( PluginokCalls(), before + 1 ) << "the control goes on";
    EXPECT_EQ( control->Close( OLECLOSE_NOSAVE ), S_OK );
    EXPECT_EQ( control->SetClientSite( _null ), S_OK );
    EXPECT_EQ( control->Release(), 0u ) << "the window procedure gave its reference back";
    EXPECT_TRUE( ControlIsGone() );
}
} // namespace

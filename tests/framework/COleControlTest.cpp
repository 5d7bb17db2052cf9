#include "FrameworkFixture.h"
#include "PageHost.h"
#include "Platform/UniqueHandle.h"

#include <objsafe.h>
#include <ocidl.h>
#include <olectl.h>

namespace
{
class COleControlTest : public FrameworkFixture
{
protected:
    PageObject TestPage( std::vector<std::pair<std::wstring, std::wstring>> params = {} )
    {
        PageObject page;
        page.mClassID = TEST_CONTROL_CLSID_TEXT;
        page.mWidth = 160;
        page.mHeight = 120;
        page.mParams = std::move( params );
        return page;
    }
};

TEST_F( COleControlTest, EveryInterfaceSharesOneIdentityAndCount )
{
    ComPtr<IUnknown> control = Create<IUnknown>( IID_IUnknown );
    ASSERT_NE( control.Get(), _null );
    const IID* interfaces[] = { &IID_IOleObject,
                                &IID_IOleInPlaceObject,
                                &IID_IOleInPlaceActiveObject,
                                &IID_IOleWindow,
                                &IID_IOleControl,
                                &IID_IPersist,
                                &IID_IPersistPropertyBag,
                                &IID_IPersistStreamInit,
                                &IID_IViewObject,
                                &IID_IViewObject2,
                                &IID_IDispatch,
                                &IID_IProvideClassInfo,
                                &IID_ISpecifyPropertyPages,
                                &IID_IConnectionPointContainer,
                                &IID_IObjectSafety,
                                &kTestDispatchID };
    for( const IID* iid : interfaces )
    {
        ComPtr<IUnknown> part;
        ASSERT_EQ( control->QueryInterface( *iid, part.ReceiveVoid() ), S_OK );
        ComPtr<IUnknown> identity;
        ASSERT_EQ( part->QueryInterface( IID_IUnknown, identity.ReceiveVoid() ), S_OK );
        EXPECT_EQ( control.Get(), identity.Get() );
        EXPECT_EQ( CountOf( part ), 3u );
    }
    IUnknown* missing = reinterpret_cast<IUnknown*>( 1 );
    EXPECT_EQ( control->QueryInterface( IID_IOleLink, reinterpret_cast<void**>( &missing ) ), E_NOINTERFACE );
    EXPECT_EQ( missing, _null );
    EXPECT_EQ( State()->mLiveControls, 1 );
    EXPECT_EQ( ReleaseHeld( control ), 0u );
    EXPECT_EQ( State()->mLiveControls, 0 );
}

TEST_F( COleControlTest, ActivatesInPlaceInItsOwnWindowAndGivesEverythingBack )
{
    TestControlState* state = State();
    PageHost host;
    std::wstring error;
    ASSERT_TRUE( host.Open( TestPage( { { L"text", L"shown" } } ), L"http://127.0.0.1/page.html", error ) )
        << std::string( error.begin(), error.end() );

    HWND window = host.GetControlWindow();
    ASSERT_NE( window, _null );
    EXPECT_EQ( host.GetWindow(), GetParent( window ) );
    EXPECT_TRUE( IsWindowVisible( window ) );
    EXPECT_EQ( window, state->mSubclassedWindow );
    EXPECT_EQ( state->mCreateCalls, 1 );
    EXPECT_TRUE( state->mUIActiveInCreate );
    EXPECT_TRUE( host.GetSite()->IsInPlaceActive() );
    EXPECT_TRUE( host.GetSite()->IsUIActive() );
    EXPECT_NE( host.GetFrame()->GetActiveObject(), _null );
    RECT client;
    GetClientRect( window, &client );
    EXPECT_EQ( client.right, 160 );
    EXPECT_EQ( client.bottom, 120 );

    // Painting reaches OnDraw through the control's own subclassing.
    InvalidateRect( window, _null, FALSE );
    UpdateWindow( window );
    EXPECT_GT( state->mPaintCalls, 0 );
    EXPECT_GT( state->mSubclassMessages, 0 );

    struct Case
    {
        UINT message;
        WPARAM key;
        bool taken;
    };
    const Case cases[] = { { WM_KEYDOWN, VK_TAB, true },
                           { WM_KEYDOWN, VK_RETURN, false },
                           { WM_KEYUP, VK_TAB, false } };
    for( const Case& c : cases )
    {
        MSG message = { window, c.message, c.key, 0, 0, { 0, 0 } };
        EXPECT_EQ( c.taken, host.PreTranslate( message ) ) << c.message << " " << c.key;
    }

    std::wstring report;
    EXPECT_TRUE( host.Close( report ) ) << std::string( report.begin(), report.end() );
    EXPECT_FALSE( IsWindow( window ) );
    EXPECT_EQ( state->mDestroyCalls, 1 );
    EXPECT_EQ( state->mCloseCalls, 1 );
    EXPECT_EQ( state->mLiveControls, 0 );
}

TEST_F( COleControlTest, FailedWindowCreationFailsActivationWithoutLeaks )
{
    TestControlState* state = State();
    state->mFailCreate = TRUE;
    PageHost host;
    std::wstring error;
    EXPECT_FALSE( host.Open( TestPage(), L"http://127.0.0.1/page.html", error ) );
    EXPECT_EQ( state->mCreateCalls, 1 );
    EXPECT_FALSE( host.GetSite()->IsInPlaceActive() );
    std::wstring report;
    EXPECT_TRUE( host.Close( report ) ) << std::string( report.begin(), report.end() );
    EXPECT_EQ( state->mLiveControls, 0 );
}

TEST_F( COleControlTest, DispatchAndClassInfoComeFromTheTypeLibrary )
{
    ComPtr<IDispatch> dispatch = Create<IDispatch>( IID_IDispatch );
    ASSERT_NE( dispatch.Get(), _null );
    UINT count = 0;
    EXPECT_EQ( dispatch->GetTypeInfoCount( &count ), S_OK );
    EXPECT_EQ( count, 1u );
    struct Case
    {
        GUID expected;
        TYPEKIND kind;
    };
    const Case cases[] = { { kTestDispatchID, TKIND_DISPATCH }, { kTestControlID, TKIND_COCLASS } };
    for( const Case& c : cases )
    {
        ComPtr<ITypeInfo> typeInfo;
        if( c.kind == TKIND_DISPATCH )
        {
            ASSERT_EQ( dispatch->GetTypeInfo( 0, 0, typeInfo.Receive() ), S_OK );
        }
        else
        {
            ComPtr<IProvideClassInfo> classInfo;
            ASSERT_EQ( dispatch.As( IID_IProvideClassInfo, &classInfo ), S_OK );
            ASSERT_EQ( classInfo->GetClassInfo( typeInfo.Receive() ), S_OK );
        }
        TYPEATTR* attributes = _null;
        ASSERT_EQ( typeInfo->GetTypeAttr( &attributes ), S_OK );
        EXPECT_TRUE( IsEqualGUID( c.expected, attributes->guid ) );
        EXPECT_EQ( c.kind, attributes->typekind );
        typeInfo->ReleaseTypeAttr( attributes );
    }

    LPOLESTR name = const_cast<LPOLESTR>( L"anything" );
    DISPID id = 0;
    EXPECT_EQ( dispatch->GetIDsOfNames( IID_NULL, &name, 1, 0, &id ), DISP_E_UNKNOWNNAME );
    EXPECT_EQ( id, DISPID_UNKNOWN );
    DISPPARAMS none = { _null, _null, 0, 0 };
    EXPECT_EQ( dispatch->Invoke( 1, IID_NULL, 0, DISPATCH_METHOD, &none, _null, _null, _null ), DISP_E_MEMBERNOTFOUND );
    EXPECT_EQ( ReleaseHeld( dispatch ), 0u );
}

TEST_F( COleControlTest, ObjectAnswersTypeNameStatusAndPages )
{
    ComPtr<IOleObject> control = Create<IOleObject>( IID_IOleObject );
    ASSERT_NE( control.Get(), _null );
    DWORD status = 0;
    EXPECT_EQ( control->GetMiscStatus( DVASPECT_CONTENT, &status ), S_OK );
    EXPECT_EQ( status, kTestControlMiscStatus );
    LPOLESTR typeName = _null;
    ASSERT_EQ( control->GetUserType( USERCLASSTYPE_FULL, &typeName ), S_OK );
    EXPECT_STREQ( typeName, L"Framework Test Control" );
    CoTaskMemFree( typeName );

    ComPtr<ISpecifyPropertyPages> specify;
    ASSERT_EQ( control.As( IID_ISpecifyPropertyPages, &specify ), S_OK );
    CAUUID pages = { 0, _null };
    ASSERT_EQ( specify->GetPages( &pages ), S_OK );
    EXPECT_EQ( pages.cElems, 1u );
    EXPECT_TRUE( pages.cElems == 1 && IsEqualGUID( kTestPageID, pages.pElems[0] ) );
    CoTaskMemFree( pages.pElems );
    specify.Reset();

    ComPtr<IConnectionPointContainer> points;
    ASSERT_EQ( control.As( IID_IConnectionPointContainer, &points ), S_OK );
    IConnectionPoint* point = _null;
    EXPECT_EQ( points->FindConnectionPoint( kTestEventsID, &point ), CONNECT_E_NOCONNECTION );
    points.Reset();
    EXPECT_EQ( ReleaseHeld( control ), 0u );
}

TEST_F( COleControlTest, AnExceptionInOnCreateFailsActivationWithoutLeaks )
{
    for( TestThrow thrown : { TestThrow::OutOfMemory, TestThrow::Other } )
    {
        TestControlState* state = State();
        state->mThrowInCreate = thrown;
        LONG creates = state->mCreateCalls;
        PageHost host;
        std::wstring error;
        EXPECT_FALSE( host.Open( TestPage(), L"http://127.0.0.1/page.html", error ) );
        EXPECT_EQ( error.find( L"activating the control failed" ), 0u ) << std::string( error.begin(), error.end() );
        EXPECT_EQ( creates + 1, state->mCreateCalls );
        EXPECT_FALSE( host.GetSite()->IsInPlaceActive() );
        std::wstring report;
        EXPECT_TRUE( host.Close( report ) ) << std::string( report.begin(), report.end() );
        EXPECT_EQ( state->mLiveControls, 0 );
    }
}

// A site or frame that refuses one step of activation with kRefusal; a frame
// or document without border space to manage answers SetBorderSpace with
// E_NOTIMPL.
const HRESULT kRefusal = E_ACCESSDENIED;

enum class Refused
{
    GetWindow,
    InPlaceActivate,
    UIActivate,
    FrameBorderSpace,
    DocumentBorderSpace,
};

class RefusingFrame : public PageFrame
{
public:
    RefusingFrame( HWND window, bool refuse ) : PageFrame( window ), mRefuse( refuse ) {}
    STDMETHODIMP SetBorderSpace( LPCBORDERWIDTHS widths ) override
    {
        ++mBorderSpaceCalls;
        return mRefuse ? E_NOTIMPL : PageFrame::SetBorderSpace( widths );
    }

    int mBorderSpaceCalls = 0;

private:
    bool mRefuse;
};

class RefusingSite : public PageSite
{
public:
    RefusingSite( HWND window, const RECT& position, PageFrame* frame, PageFrame* document, Refused step )
        : PageSite( window, position, L"", frame ), mDocument( document ), mStep( step )
    {
    }
    STDMETHODIMP GetWindow( HWND* window ) override
    {
        return mStep == Refused::GetWindow ? kRefusal : PageSite::GetWindow( window );
    }
    STDMETHODIMP OnInPlaceActivate() override
    {
        return mStep == Refused::InPlaceActivate ? kRefusal : PageSite::OnInPlaceActivate();
    }
    STDMETHODIMP OnUIActivate() override { return mStep == Refused::UIActivate ? kRefusal : PageSite::OnUIActivate(); }
    STDMETHODIMP GetWindowContext( IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document, LPRECT position,
                                   LPRECT clip, LPOLEINPLACEFRAMEINFO frameInfo ) override
    {
        HRESULT result = PageSite::GetWindowContext( frame, document, position, clip, frameInfo );
        if( SUCCEEDED( result ) && mDocument )
        {
            *document = mDocument.Get();
            mDocument->AddRef();
        }
        return result;
    }

private:
    ComPtr<PageFrame> mDocument;
    Refused mStep;
};

TEST_F( COleControlTest, ARefusedActivationStepStopsActivationAndGivesEverythingBack )
{
    struct Case
    {
        Refused step;
        LONG verb;
        HRESULT expected;
        bool window;
        bool inPlaceActive;
        bool uiActive;
    };
    const Case cases[] = {
        { Refused::GetWindow, OLEIVERB_INPLACEACTIVATE, kRefusal, false, false, false },
        { Refused::InPlaceActivate, OLEIVERB_INPLACEACTIVATE, kRefusal, false, false, false },
        // In place the control still is; only its UI activation is refused.
        { Refused::UIActivate, OLEIVERB_UIACTIVATE, kRefusal, true, true, false },
        // The control asks for no border space: a frame or document that
        // cannot give any refuses nothing it needs.
        { Refused::FrameBorderSpace, OLEIVERB_UIACTIVATE, S_OK, true, true, true },
        { Refused::DocumentBorderSpace, OLEIVERB_UIACTIVATE, S_OK, true, true, true },
    };
    UniqueWindow page( CreateWindowExW( 0, L"STATIC", L"page", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0, 200, 150,
                                        _null, _null, _null, _null ) );
    ASSERT_NE( page.Get(), _null );
    RECT position = { 0, 0, 160, 120 };
    for( const Case& c : cases )
    {
        SCOPED_TRACE( static_cast<int>( c.step ) );
        TestControlState* state = State();
        LONG creates = state->mCreateCalls;
        ComPtr<RefusingFrame> frame;
        frame.Attach( new RefusingFrame( page.Get(), c.step == Refused::FrameBorderSpace ) );
        ComPtr<RefusingFrame> document;
        if( c.step == Refused::DocumentBorderSpace )
            document.Attach( new RefusingFrame( page.Get(), true ) );
        ComPtr<PageSite> site;
        site.Attach( new RefusingSite( page.Get(), position, frame.Get(), document.Get(), c.step ) );
        ComPtr<IOleObject> control = Create<IOleObject>( IID_IOleObject );
        ASSERT_NE( control.Get(), _null );
        EXPECT_EQ( control->SetClientSite( site.Get() ), S_OK );
        EXPECT_EQ( control->DoVerb( c.verb, _null, site.Get(), 0, page.Get(), &position ), c.expected );
        EXPECT_EQ( c.window ? creates + 1 : creates, state->mCreateCalls );
        EXPECT_EQ( c.inPlaceActive, site->IsInPlaceActive() );
        EXPECT_EQ( c.uiActive, site->IsUIActive() );
        EXPECT_EQ( c.uiActive, frame->GetActiveObject() != _null );
        if( c.step == Refused::FrameBorderSpace )
            EXPECT_GT( frame->mBorderSpaceCalls, 0 ) << "asked, and its refusal passed over";
        if( document )
        {
            EXPECT_GT( document->mBorderSpaceCalls, 0 ) << "asked, and its refusal passed over";
            EXPECT_NE( document->GetActiveObject(), _null );
        }

        EXPECT_EQ( control->Close( OLECLOSE_NOSAVE ), S_OK );
        EXPECT_EQ( frame->GetActiveObject(), _null );
        EXPECT_EQ( control->SetClientSite( _null ), S_OK );
        EXPECT_EQ( ReleaseHeld( control ), 0u );
        EXPECT_EQ( site->GetReferenceCount(), 1u );
        EXPECT_EQ( frame->GetReferenceCount(), 2u );
        if( document )
        {
            EXPECT_EQ( document->GetActiveObject(), _null );
            EXPECT_EQ( document->GetReferenceCount(), 2u ) << "the test's and the site's";
        }
    }
}

// A control that is closed while its window is being created, and activated
// again from inside that creation, lives on in the window the nested
// activation made; the one whose creation it left is gone.
TEST_F( COleControlTest, AWindowMadeByANestedActivationDuringCreationIsKept )
{
    TestControlState* state = State();
    state->mReactivateInCreate = TRUE;
    LONG creates = state->mCreateCalls;
    PageHost host;
    std::wstring error;
    ASSERT_TRUE( host.Open( TestPage(), L"http://127.0.0.1/page.html", error ) )
        << std::string( error.begin(), error.end() );
    EXPECT_EQ( creates + 2, state->mCreateCalls );
    HWND window = host.GetControlWindow();
    ASSERT_NE( window, _null ) << "the control knows its live window";
    EXPECT_EQ( window, state->mSubclassedWindow );
    EXPECT_TRUE( IsWindowVisible( window ) );
    EXPECT_TRUE( host.GetSite()->IsUIActive() );

    std::wstring report;
    EXPECT_TRUE( host.Close( report ) ) << std::string( report.begin(), report.end() );
    EXPECT_FALSE( IsWindow( window ) ) << "no window is left pointing at the control";
    EXPECT_EQ( state->mLiveControls, 0 );
}
} // namespace

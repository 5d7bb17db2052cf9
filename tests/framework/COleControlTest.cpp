#include "FrameworkFixture.h"

#include "PageHost.h"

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
    IUnknown* control = Create<IUnknown>( IID_IUnknown );
    ASSERT_NE( _null, control );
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
        IUnknown* part = _null;
        ASSERT_EQ( S_OK, control->QueryInterface( *iid, reinterpret_cast<void**>( &part ) ) );
        IUnknown* identity = _null;
        ASSERT_EQ( S_OK, part->QueryInterface( IID_IUnknown, reinterpret_cast<void**>( &identity ) ) );
        EXPECT_EQ( control, identity );
        EXPECT_EQ( 3u, CountOf( part ) );
        identity->Release();
        part->Release();
    }
    IUnknown* missing = reinterpret_cast<IUnknown*>( 1 );
    EXPECT_EQ( E_NOINTERFACE, control->QueryInterface( IID_IOleLink, reinterpret_cast<void**>( &missing ) ) );
    EXPECT_EQ( _null, missing );
    EXPECT_EQ( 1, State()->mLiveControls );
    EXPECT_EQ( 0u, control->Release() );
    EXPECT_EQ( 0, State()->mLiveControls );
}

TEST_F( COleControlTest, ActivatesInPlaceInItsOwnWindowAndGivesEverythingBack )
{
    TestControlState* state = State();
    PageHost host;
    std::wstring error;
    ASSERT_TRUE( host.Open( TestPage( { { L"text", L"shown" } } ), L"http://127.0.0.1/page.html", error ) )
        << std::string( error.begin(), error.end() );

    HWND window = host.GetControlWindow();
    ASSERT_NE( _null, window );
    EXPECT_EQ( host.GetWindow(), GetParent( window ) );
    EXPECT_TRUE( IsWindowVisible( window ) );
    EXPECT_EQ( window, state->mSubclassedWindow );
    EXPECT_EQ( 1, state->mCreateCalls );
    EXPECT_TRUE( state->mUIActiveInCreate );
    EXPECT_TRUE( host.GetSite()->IsInPlaceActive() );
    EXPECT_TRUE( host.GetSite()->IsUIActive() );
    EXPECT_NE( _null, host.GetFrame()->GetActiveObject() );
    RECT client;
    GetClientRect( window, &client );
    EXPECT_EQ( 160, client.right );
    EXPECT_EQ( 120, client.bottom );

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
    EXPECT_EQ( 1, state->mDestroyCalls );
    EXPECT_EQ( 1, state->mCloseCalls );
    EXPECT_EQ( 0, state->mLiveControls );
}

TEST_F( COleControlTest, FailedWindowCreationFailsActivationWithoutLeaks )
{
    TestControlState* state = State();
    state->mFailCreate = TRUE;
    PageHost host;
    std::wstring error;
    EXPECT_FALSE( host.Open( TestPage(), L"http://127.0.0.1/page.html", error ) );
    EXPECT_EQ( 1, state->mCreateCalls );
    EXPECT_FALSE( host.GetSite()->IsInPlaceActive() );
    std::wstring report;
    EXPECT_TRUE( host.Close( report ) ) << std::string( report.begin(), report.end() );
    EXPECT_EQ( 0, state->mLiveControls );
}

TEST_F( COleControlTest, DispatchAndClassInfoComeFromTheTypeLibrary )
{
    IDispatch* dispatch = Create<IDispatch>( IID_IDispatch );
    ASSERT_NE( _null, dispatch );
    UINT count = 0;
    EXPECT_EQ( S_OK, dispatch->GetTypeInfoCount( &count ) );
    EXPECT_EQ( 1u, count );
    ITypeInfo* typeInfo = _null;
    ASSERT_EQ( S_OK, dispatch->GetTypeInfo( 0, 0, &typeInfo ) );
    TYPEATTR* attributes = _null;
    ASSERT_EQ( S_OK, typeInfo->GetTypeAttr( &attributes ) );
    EXPECT_TRUE( IsEqualGUID( kTestDispatchID, attributes->guid ) );
    EXPECT_EQ( TKIND_DISPATCH, attributes->typekind );
    typeInfo->ReleaseTypeAttr( attributes );
    typeInfo->Release();

    IProvideClassInfo* classInfo = _null;
    ASSERT_EQ( S_OK, dispatch->QueryInterface( IID_IProvideClassInfo, reinterpret_cast<void**>( &classInfo ) ) );
    ASSERT_EQ( S_OK, classInfo->GetClassInfo( &typeInfo ) );
    ASSERT_EQ( S_OK, typeInfo->GetTypeAttr( &attributes ) );
    EXPECT_TRUE( IsEqualGUID( kTestControlID, attributes->guid ) );
    EXPECT_EQ( TKIND_COCLASS, attributes->typekind );
    typeInfo->ReleaseTypeAttr( attributes );
    typeInfo->Release();
    classInfo->Release();

    LPOLESTR name = const_cast<LPOLESTR>( L"anything" );
    DISPID id = 0;
    EXPECT_EQ( DISP_E_UNKNOWNNAME, dispatch->GetIDsOfNames( IID_NULL, &name, 1, 0, &id ) );
    EXPECT_EQ( DISPID_UNKNOWN, id );
    DISPPARAMS none = { _null, _null, 0, 0 };
    EXPECT_EQ( DISP_E_MEMBERNOTFOUND, dispatch->Invoke( 1, IID_NULL, 0, DISPATCH_METHOD, &none, _null, _null, _null ) );
    EXPECT_EQ( 0u, dispatch->Release() );
}

TEST_F( COleControlTest, ObjectAnswersTypeNameStatusAndPages )
{
    IOleObject* control = Create<IOleObject>( IID_IOleObject );
    ASSERT_NE( _null, control );
    DWORD status = 0;
    EXPECT_EQ( S_OK, control->GetMiscStatus( DVASPECT_CONTENT, &status ) );
    EXPECT_EQ( kTestControlMiscStatus, status );
    LPOLESTR typeName = _null;
    ASSERT_EQ( S_OK, control->GetUserType( USERCLASSTYPE_FULL, &typeName ) );
    EXPECT_STREQ( L"Framework Test Control", typeName );
    CoTaskMemFree( typeName );

    ISpecifyPropertyPages* specify = _null;
    ASSERT_EQ( S_OK, control->QueryInterface( IID_ISpecifyPropertyPages, reinterpret_cast<void**>( &specify ) ) );
    CAUUID pages = { 0, _null };
    ASSERT_EQ( S_OK, specify->GetPages( &pages ) );
    ASSERT_EQ( 1u, pages.cElems );
    EXPECT_TRUE( IsEqualGUID( kTestPageID, pages.pElems[0] ) );
    CoTaskMemFree( pages.pElems );
    specify->Release();

    IConnectionPointContainer* points = _null;
    ASSERT_EQ( S_OK, control->QueryInterface( IID_IConnectionPointContainer, reinterpret_cast<void**>( &points ) ) );
    IConnectionPoint* point = _null;
    EXPECT_EQ( CONNECT_E_NOCONNECTION, points->FindConnectionPoint( kTestEventsID, &point ) );
    points->Release();
    EXPECT_EQ( 0u, control->Release() );
}
} // namespace

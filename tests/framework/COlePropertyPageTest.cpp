/*
 * Walks one property page through the life a property frame gives it: page info, SetObjects,
 * activation in a parent window, Apply, deactivation and release. Reference counts taken on the
 * way show that the page lets go of the control.
 */
#include "FrameworkFixture.h"

#include <ocidl.h>

namespace
{
class COlePropertyPageTest : public FrameworkFixture
{
};

TEST_F( COlePropertyPageTest, ShowsAnEmptyCaptionedPageAndGivesTheObjectsBack )
{
    ComPtr<IUnknown> control = Create<IUnknown>( IID_IUnknown );
    ASSERT_NE( control.Get(), _null );
    ComPtr<IPropertyPage> page;
    ASSERT_EQ( CoCreateInstance( kTestPageID, _null, CLSCTX_INPROC_SERVER, IID_IPropertyPage, page.ReceiveVoid() ),
               S_OK );
    PROPPAGEINFO info = {};
    ASSERT_EQ( page->GetPageInfo( &info ), S_OK );
    EXPECT_STREQ( info.pszTitle, L"General" );
    // The caller owns the title string and frees it with the COM allocator.
    CoTaskMemFree( info.pszTitle );

    IUnknown* objects[] = { control.Get() };
    ASSERT_EQ( page->SetObjects( 1, objects ), S_OK );
    // One reference belongs to the test, the other to the page since SetObjects.
    EXPECT_EQ( CountOf( control ), 2u );

    // The module has no dialog for the page: an empty child window stands in.
    HWND parent =
        CreateWindowExW( 0, L"STATIC", L"frame", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, _null, _null, _null, _null );
    ASSERT_NE( parent, _null );
    RECT rect = { 0, 0, 200, 100 };
    EXPECT_EQ( page->Activate( parent, &rect, TRUE ), S_OK );
    EXPECT_EQ( page->Show( SW_SHOW ), S_OK );
    EXPECT_EQ( page->IsPageDirty(), S_FALSE );
    EXPECT_EQ( page->Apply(), S_OK );
    EXPECT_EQ( page->Deactivate(), S_OK );
    DestroyWindow( parent );

    // A count of 0 makes the page drop its objects, so the control goes from 2 references back to
    // 1.
    EXPECT_EQ( page->SetObjects( 0, _null ), S_OK );
    EXPECT_EQ( CountOf( control ), 1u );
    EXPECT_EQ( ReleaseHeld( page ), 0u );
    EXPECT_EQ( ReleaseHeld( control ), 0u );
}
} // namespace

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
    ASSERT_NE( _null, control.Get() );
    ComPtr<IPropertyPage> page;
    ASSERT_EQ( S_OK,
               CoCreateInstance( kTestPageID, _null, CLSCTX_INPROC_SERVER, IID_IPropertyPage, page.ReceiveVoid() ) );
    PROPPAGEINFO info = {};
    ASSERT_EQ( S_OK, page->GetPageInfo( &info ) );
    EXPECT_STREQ( L"General", info.pszTitle );
    CoTaskMemFree( info.pszTitle );

    IUnknown* objects[] = { control.Get() };
    ASSERT_EQ( S_OK, page->SetObjects( 1, objects ) );
    EXPECT_EQ( 2u, CountOf( control ) );

    // The module has no dialog for the page: an empty child window stands in.
    HWND parent =
        CreateWindowExW( 0, L"STATIC", L"frame", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, _null, _null, _null, _null );
    ASSERT_NE( _null, parent );
    RECT rect = { 0, 0, 200, 100 };
    EXPECT_EQ( S_OK, page->Activate( parent, &rect, TRUE ) );
    EXPECT_EQ( S_OK, page->Show( SW_SHOW ) );
    EXPECT_EQ( S_FALSE, page->IsPageDirty() );
    EXPECT_EQ( S_OK, page->Apply() );
    EXPECT_EQ( S_OK, page->Deactivate() );
    DestroyWindow( parent );

    EXPECT_EQ( S_OK, page->SetObjects( 0, _null ) );
    EXPECT_EQ( 1u, CountOf( control ) );
    EXPECT_EQ( 0u, ReleaseHeld( page ) );
    EXPECT_EQ( 0u, ReleaseHeld( control ) );
}
} // namespace

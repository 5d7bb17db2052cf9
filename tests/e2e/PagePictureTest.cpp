// Pictures read back from a window: what the window shows on screen, never
// drawn again for the picture.
#include "PagePicture.h"

#include "Platform/UniqueHandle.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace
{
COLORREF sSecondColor = RGB( 20, 20, 20 );

LRESULT CALLBACK TwoColours( HWND window, UINT message, WPARAM wParam, LPARAM lParam )
{
    if( message != WM_PAINT )
        return DefWindowProcW( window, message, wParam, lParam );
    PAINTSTRUCT paint;
    HDC dc = BeginPaint( window, &paint );
    RECT left = { 0, 0, 50, 100 }, right = { 50, 0, 100, 100 };
    UniqueBrush first( CreateSolidBrush( RGB( 20, 20, 20 ) ) );
    UniqueBrush second( CreateSolidBrush( sSecondColor ) );
    FillRect( dc, &left, first.Get() );
    FillRect( dc, &right, second.Get() );
    EndPaint( window, &paint );
    return 0;
}

// Away from the corner where other test windows open.
class PagePictureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        WNDCLASSW windowClass = {};
        windowClass.lpfnWndProc = &TwoColours;
        windowClass.hInstance = GetModuleHandleW( _null );
        windowClass.lpszClassName = L"PagePictureTest";
        RegisterClassW( &windowClass );
        mWindow = CreateWindowExW( WS_EX_TOPMOST, L"PagePictureTest", L"picture", WS_POPUP | WS_VISIBLE, 900, 650, 100,
                                   100, _null, _null, GetModuleHandleW( _null ), _null );
        ASSERT_NE( mWindow, _null );
    }
    void TearDown() override { DestroyWindow( mWindow ); }

    void Show( COLORREF second )
    {
        sSecondColor = second;
        InvalidateRect( mWindow, _null, FALSE );
        UpdateWindow( mWindow );
    }

    HWND mWindow = _null;
};

TEST_F( PagePictureTest, TellsADrawnWindowFromAnEmptyOne )
{
    Show( RGB( 20, 20, 20 ) );
    EXPECT_FALSE( WindowShowsAnything( mWindow ) );
    Show( RGB( 200, 30, 30 ) );
    EXPECT_TRUE( WindowShowsAnything( mWindow ) );
}

TEST_F( PagePictureTest, SavesWhatTheWindowShowsAsPng )
{
    Show( RGB( 200, 30, 30 ) );
    wchar_t folder[MAX_PATH];
    GetTempPathW( MAX_PATH, folder );
    std::wstring path = std::wstring( folder ) + L"page-picture-test.png";
    std::wstring error;
    ASSERT_TRUE( SaveWindowPicture( mWindow, path, error ) ) << std::string( error.begin(), error.end() );
    FILE* file = _wfopen( path.c_str(), L"rb" );
    ASSERT_NE( file, _null );
    unsigned char signature[8] = {};
    EXPECT_EQ( fread( signature, 1, 8, file ), 8u );
    fclose( file );
    DeleteFileW( path.c_str() );
    const unsigned char png[8] = { 0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A };
    EXPECT_EQ( memcmp( signature, png, 8 ), 0 );

    EXPECT_FALSE( SaveWindowPicture( _null, path, error ) );
    EXPECT_FALSE( error.empty() );
}
} // namespace

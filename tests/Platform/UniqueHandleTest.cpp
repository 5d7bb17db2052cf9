/*
 * Checks that handle owners close what they hold exactly when they should. The last-error test
 * uses a counting close function on plain integers, so it needs no real handle. The others work on
 * real events and a window, and ask the platform afterwards whether the handle is open or the
 * window still needs painting.
 */
#include "Platform/UniqueHandle.h"

#include <gtest/gtest.h>

#include <type_traits>

namespace
{
bool IsOpenHandle( HANDLE handle )
{
    DWORD flags = 0;
    return GetHandleInformation( handle, &flags ) != FALSE;
}

// A kind whose close function sets the thread's last error, as many of the
// platform's do on some paths.
int sClosed = 0;
void CloseAndSetError( int )
{
    ++sClosed;
    SetLastError( ERROR_INVALID_HANDLE );
}
typedef UniqueHandle<NullInvalidTraits<int, &CloseAndSetError>> UniqueErrorSetting;

static_assert( !std::is_same<UniqueKernelHandle, UniqueFileHandle>::value,
               "handles invalid at null and at INVALID_HANDLE_VALUE are different owners" );
} // namespace

TEST( UniqueHandle, ClosingKeepsTheCallersLastError )
{
    sClosed = 0;
    {
        UniqueErrorSetting owner( 1 );
        // Set after construction, so only the owner's destructor runs between this and the check.
        SetLastError( ERROR_FILE_NOT_FOUND );
    }
    EXPECT_EQ( GetLastError(), static_cast<DWORD>( ERROR_FILE_NOT_FOUND ) );

    UniqueErrorSetting replaced( 2 );
    SetLastError( ERROR_ACCESS_DENIED );
    replaced.Reset( 3 );
    EXPECT_EQ( GetLastError(), static_cast<DWORD>( ERROR_ACCESS_DENIED ) );
    // Handle 1 closed at scope end and 2 in Reset; 3 is still owned here.
    EXPECT_EQ( sClosed, 2 );
}

TEST( UniqueHandle, ClosesOnScopeEndAndReleaseGivesTheHandleUpOpen )
{
    HANDLE event = CreateEventW( _null, TRUE, FALSE, _null );
    ASSERT_NE( event, _null );
    {
        UniqueKernelHandle owner( event );
    }
    // Asked before the next event is created, because Windows may reuse a closed handle's value.
    EXPECT_FALSE( IsOpenHandle( event ) );

    UniqueKernelHandle owner( CreateEventW( _null, TRUE, FALSE, _null ) );
    HANDLE handle = owner.Release();
    EXPECT_FALSE( owner.IsValid() );
    EXPECT_TRUE( IsOpenHandle( handle ) );
    // Owns the released event again, so it is closed when the test ends.
    UniqueKernelHandle again( handle );
}

TEST( UniqueHandle, PaintDcValidatesTheWindowForItsPaint )
{
    HWND window = CreateWindowExW( WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, L"STATIC", L"", WS_POPUP | WS_VISIBLE, 0, 0, 40,
                                   30, _null, _null, GetModuleHandleW( _null ), _null );
    ASSERT_NE( window, _null );
    // Flushes any pending paint first, so the update region tested below comes from InvalidateRect
    // alone.
    UpdateWindow( window );
    InvalidateRect( window, _null, FALSE );
    ASSERT_TRUE( GetUpdateRect( window, _null, FALSE ) );
    {
        PaintDc paint( window );
        EXPECT_TRUE( paint.IsValid() );
        RECT client;
        GetClientRect( window, &client );
        EXPECT_TRUE( EqualRect( &client, &paint.GetPaintRect() ) );
    }
    EXPECT_FALSE( GetUpdateRect( window, _null, FALSE ) );
    DestroyWindow( window );
}

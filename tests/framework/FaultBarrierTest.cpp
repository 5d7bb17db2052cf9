// The fault barrier on real faults: alone, inside a window message sent from
// another thread (which the platform would otherwise end with its own
// handler, skipping every cleanup), and with C++ exceptions passing through.
#include "framework/FaultBarrier.h"

#include "Platform/UniqueHandle.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

namespace
{
// A write that the compiler cannot drop or move out of the call.
__attribute__( ( noinline ) ) void WriteThrough( volatile int* target )
{
    *target = 7;
}

volatile int* const kUnmapped = reinterpret_cast<volatile int*>( 16 );

struct Released
{
    explicit Released( int& count ) : mCount( count ) {}
    ~Released() { ++mCount; }
    int& mCount;
};

TEST( FaultBarrierTest, AFaultEndsTheBodyAndTheCallerGoesOn )
{
    int value = 0;
    auto good = [&] { WriteThrough( &value ); };
    EXPECT_TRUE( RunInsideFaultBarrier( good ) );
    EXPECT_EQ( value, 7 );

    int released = 0;
    bool afterFault = false;
    {
        Released guard( released );
        auto faulting = [&]
        {
            WriteThrough( kUnmapped );
            afterFault = true;
        };
        EXPECT_FALSE( RunInsideFaultBarrier( faulting ) );
    }
    EXPECT_FALSE( afterFault );
    EXPECT_EQ( released, 1 ) << "the caller's cleanup ran";
    EXPECT_TRUE( RunInsideFaultBarrier( good ) ) << "and the barrier works again";
}

TEST( FaultBarrierTest, CppExceptionsPassThrough )
{
    auto throwing = [] { throw std::runtime_error( "through" ); };
    EXPECT_THROW( RunInsideFaultBarrier( throwing ), std::runtime_error );
}

// A window message sent from another thread faults: without the barrier the
// platform ends it and the window procedure's guard is never released.
int sReleased = 0;

LRESULT CALLBACK FaultingProc( HWND window, UINT message, WPARAM wParam, LPARAM lParam )
{
    if( message != WM_APP )
        return DefWindowProcW( window, message, wParam, lParam );
    Released guard( sReleased );
    auto body = [&] { WriteThrough( reinterpret_cast<volatile int*>( wParam ) ); };
    return RunInsideFaultBarrier( body ) ? 1 : 2;
}

TEST( FaultBarrierTest, AFaultInAMessageFromAnotherThreadKeepsTheWindowProcedureWhole )
{
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = &FaultingProc;
    windowClass.hInstance = GetModuleHandleW( _null );
    windowClass.lpszClassName = L"FaultBarrierTestWindow";
    RegisterClassW( &windowClass );
    UniqueWindow window( CreateWindowExW( 0, windowClass.lpszClassName, L"", WS_POPUP, 0, 0, 1, 1, _null, _null,
                                          GetModuleHandleW( _null ), _null ) );
    ASSERT_NE( window.Get(), _null );
    sReleased = 0;
    DWORD_PTR answer = 0;
    std::atomic<bool> sent{ false };
    std::thread sender(
        [&]
        {
            sent = SendMessageTimeoutW( window.Get(), WM_APP, reinterpret_cast<WPARAM>( kUnmapped ), 0, SMTO_NORMAL,
                                        30000, &answer ) != 0;
            PostMessageW( window.Get(), WM_NULL, 0, 0 );
        } );
    MSG message;
    while( !sent && GetMessageW( &message, _null, 0, 0 ) )
    {
        DispatchMessageW( &message );
        if( message.message == WM_NULL && message.hwnd == window.Get() )
            break;
    }
    sender.join();
    EXPECT_TRUE( sent );
    EXPECT_EQ( answer, 2u ) << "the barrier ended the fault";
    EXPECT_EQ( sReleased, 1 );
}
} // namespace

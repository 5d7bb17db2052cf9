// The checks through which the control reads and writes what a private
// message of another thread names: on pages of every kind this process has
// (its heap and stack, its image, read-only, inaccessible and mapped pages,
// and addresses where nothing is), and who sent a message.
#include "SenderMemory.h"

#include "ControlMessages.h"
#include "Platform/UniqueHandle.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace
{
wchar_t sImageText[16] = L"in the image";

const wchar_t* const kNowhere = reinterpret_cast<const wchar_t*>( 0x10 );

// Two pages: the first read-write, the second as the test asks.
class TwoPages
{
public:
    explicit TwoPages( DWORD second )
    {
        SYSTEM_INFO system;
        GetSystemInfo( &system );
        mPage = system.dwPageSize;
        mBase = static_cast<unsigned char*>( VirtualAlloc( _null, 2 * mPage, MEM_COMMIT, PAGE_READWRITE ) );
        DWORD old = 0;
        if( mBase != _null )
            VirtualProtect( mBase + mPage, mPage, second, &old );
    }
    ~TwoPages()
    {
        if( mBase != _null )
            VirtualFree( mBase, 0, MEM_RELEASE );
    }
    TwoPages( const TwoPages& ) = delete;
    TwoPages& operator=( const TwoPages& ) = delete;

    // The address count units of wchar_t before the end of the first page.
    wchar_t* BeforeEnd( size_t count ) const { return reinterpret_cast<wchar_t*>( mBase + mPage ) - count; }
    unsigned char* Second() const { return mBase + mPage; }

private:
    unsigned char* mBase = _null;
    size_t mPage = 0;
};

TEST( SenderMemoryTest, BytesAreReadOnlyWhereTheyAre )
{
    const char here[] = "readable";
    char copy[sizeof( here )] = {};
    EXPECT_TRUE( ReadSenderBytes( here, copy, sizeof( here ) ) );
    EXPECT_STREQ( copy, "readable" );
    EXPECT_FALSE( ReadSenderBytes( kNowhere, copy, 4 ) );
    TwoPages pages( PAGE_NOACCESS );
    EXPECT_TRUE( ReadSenderBytes( pages.BeforeEnd( 2 ), copy, 4 ) );
    EXPECT_FALSE( ReadSenderBytes( pages.BeforeEnd( 2 ), copy, 6 ) ) << "the last two bytes lie beyond";
}

TEST( SenderMemoryTest, TextsAreReadWithinTheirLimitAndTheirMemory )
{
    TwoPages ending( PAGE_NOACCESS );
    wchar_t* atEnd = ending.BeforeEnd( 4 );
    wcscpy( atEnd, L"end" ); // its zero is the page's last unit
    TwoPages running( PAGE_NOACCESS );
    wchar_t* cut = running.BeforeEnd( 3 );
    cut[0] = cut[1] = cut[2] = L'x'; // runs into the page that cannot be read

    struct Case
    {
        const char* mName;
        const wchar_t* mAddress;
        u32 mLimit;
        bool mRead;
        const wchar_t* mText;
    };
    const Case cases[] = {
        { "in the image", sImageText, 64, true, L"in the image" },
        { "at the limit", sImageText, 12, true, L"in the image" },
        { "over the limit", sImageText, 11, false, L"" },
        { "ending at the page's end", atEnd, 64, true, L"end" },
        { "running into an inaccessible page", cut, 64, false, L"" },
        { "nowhere", kNowhere, 64, false, L"" },
        { "null", _null, 64, false, L"" },
        { "empty", L"", 0, true, L"" },
    };
    for( const Case& c : cases )
    {
        String text;
        EXPECT_EQ( ReadSenderText( c.mAddress, c.mLimit, text ), c.mRead ) << c.mName;
        EXPECT_EQ( std::wstring( text.Str() ), c.mText ) << c.mName << ": what was read, or nothing";
    }
}

TEST( SenderMemoryTest, OnlyPrivateWritableMemoryIsWritten )
{
    std::vector<wchar_t> heap( 32 );
    wchar_t stack[32];
    TwoPages readOnly( PAGE_READONLY );
    TwoPages guarded( PAGE_READWRITE | PAGE_GUARD );
    UniqueKernelHandle mapping( CreateFileMappingW( INVALID_HANDLE_VALUE, _null, PAGE_READWRITE, 0, 4096, _null ) );
    ASSERT_TRUE( mapping.IsValid() );
    void* view = MapViewOfFile( mapping.Get(), FILE_MAP_WRITE, 0, 0, 4096 );
    ASSERT_NE( view, _null );

    struct Case
    {
        const char* mName;
        const void* mAddress;
        size_t mBytes;
        bool mWritable;
    };
    const Case cases[] = {
        { "a heap block", heap.data(), 64, true },
        { "the stack", stack, sizeof( stack ), true },
        { "the plug-in's image", sImageText, 4, false },
        { "a read-only page", readOnly.Second(), 4, false },
        { "into a read-only page", readOnly.BeforeEnd( 1 ), 4, false },
        { "up to a read-only page", readOnly.BeforeEnd( 2 ), 4, true },
        { "a guard page", guarded.Second(), 4, false },
        { "a mapped view", view, 4, false },
        { "nowhere", kNowhere, 4, false },
        { "null", _null, 4, false },
        { "nothing", heap.data(), 0, false },
        { "past the end of the addresses", reinterpret_cast<const void*>( ~static_cast<UINT_PTR>( 1 ) ), 4, false },
    };
    for( const Case& c : cases )
        EXPECT_EQ( IsSenderWritable( c.mAddress, c.mBytes ), c.mWritable ) << c.mName;
    UnmapViewOfFile( view );
}

// The sender as the window procedure sees it.
std::atomic<int> sSender{ -1 };

LRESULT CALLBACK RecordSender( HWND window, UINT message, WPARAM wParam, LPARAM lParam )
{
    if( message == WM_APP )
    {
        sSender = static_cast<int>( GetSender() );
        return 0;
    }
    return DefWindowProcW( window, message, wParam, lParam );
}

TEST( SenderMemoryTest, TheSenderIsThisThreadOnlyForItsOwnCalls )
{
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = &RecordSender;
    windowClass.hInstance = GetModuleHandleW( _null );
    windowClass.lpszClassName = L"SenderMemoryTestWindow";
    RegisterClassW( &windowClass );
    UniqueWindow window( CreateWindowExW( 0, windowClass.lpszClassName, L"", WS_POPUP, 0, 0, 1, 1, _null, _null,
                                          GetModuleHandleW( _null ), _null ) );
    ASSERT_NE( window.Get(), _null );

    SendMessageW( window.Get(), WM_APP, 0, 0 );
    EXPECT_EQ( sSender.load(), static_cast<int>( Sender::kThisThread ) );

    sSender = -1;
    std::atomic<bool> sent{ false };
    std::thread other(
        [&]
        {
            DWORD_PTR answer = 0;
            SendMessageTimeoutW( window.Get(), WM_APP, 0, 0, SMTO_NORMAL, 30000, &answer );
            sent = true;
            PostMessageW( window.Get(), WM_NULL, 0, 0 );
        } );
    MSG message;
    while( !sent && GetMessageW( &message, _null, 0, 0 ) )
        DispatchMessageW( &message );
    other.join();
    EXPECT_EQ( sSender.load(), static_cast<int>( Sender::kOtherThread ) );

    EXPECT_TRUE( IsPrivateCall( WM_PLUGIN_GETPAGEURL ) );
    EXPECT_TRUE( IsPrivateCall( WM_PLUGIN_CALLSCRIPT ) );
    EXPECT_FALSE( IsPrivateCall( WM_PLUGIN_CREATED ) );
}
} // namespace

// Two times of the loader host, as the control runs it:
//
// (a) from LoaderHost::AttachWindow to the first update that reports the game
//     running, for a loader that must be downloaded: window timer 1 drives
//     the download check, the start and the tick exactly as the control's
//     window procedure does, so the time holds the download, the unpack and
//     digest check, the save, the signature-or-digest check, the load and the
//     wait for the next tick;
// (b) one tick that paints the loading screen into a 640 x 480 window
//     (the mean over many), to be read as a share of the 100 ms tick.
//
//   AttachBench URL LOADER_FILE
//
// LOADER_FILE is the file the URL serves; its digest is made the accepted
// one for this run. Prints "attach <ms> tick <ms>", or a line starting with
// "error" and exit status 1. bench/run-attach runs this beside the curl tool.
#include "Common/MD5.h"
#include "LoaderHost.h"
#include "LoaderHostSeam.h"
#include "Platform/FileSystem.h"
#include "Platform/System.h"
#include "Platform/Windows.h"

#include <cstdio>
#include <string>

namespace
{
constexpr UINT_PTR kTickTimer = 1;
constexpr UINT_PTR kGiveUpTimer = 2;
constexpr UINT kGiveUpMs = 60000;
constexpr int kPaintTicks = 200;

LoaderHost* sHost = _null;
LARGE_INTEGER sRunning = {};

double Milliseconds( LARGE_INTEGER from, LARGE_INTEGER to )
{
    LARGE_INTEGER frequency;
    ::QueryPerformanceFrequency( &frequency );
    return 1000.0 * static_cast<double>( to.QuadPart - from.QuadPart ) / frequency.QuadPart;
}

// What the control's window procedure does with timer 1 and the script call.
LRESULT CALLBACK ControlProc( HWND window, UINT message, WPARAM wParam, LPARAM lParam )
{
    if( message == kCallScriptMessage )
        return 0;
    if( message == WM_TIMER && wParam == kTickTimer && sHost != _null )
    {
        if( sHost->mLoaderModule == _null && sHost->CheckDownload() )
            sHost->StartLoader( 1 );
        sHost->Tick();
        if( sHost->mGameRunning == 1 )
        {
            ::QueryPerformanceCounter( &sRunning );
            ::PostQuitMessage( 0 );
        }
        return 0;
    }
    if( message == WM_TIMER && wParam == kGiveUpTimer )
    {
        ::PostQuitMessage( 1 );
        return 0;
    }
    return ::DefWindowProcW( window, message, wParam, lParam );
}

std::wstring Wide( const char* text )
{
    const std::string narrow = text;
    return std::wstring( narrow.begin(), narrow.end() );
}
} // namespace

int main( int argc, char** argv )
{
    if( argc != 3 )
    {
        std::fprintf( stderr, "usage: AttachBench URL LOADER_FILE\n" );
        return 2;
    }
    const std::wstring url = Wide( argv[1] );
    const std::wstring blockList = url.substr( 0, url.rfind( L'/' ) ) + L"/no-block-list";
    const MD5Digest digest = ComputeFileMD5( Wide( argv[2] ).c_str() );
    ScopedAcceptedDigests accepted( { digest } );
    ScopedBlockListUrl blockListUrl( blockList.c_str() );

    wchar_t temp[MAX_PATH];
    ::GetTempPathW( MAX_PATH, temp );
    const std::wstring folder = std::wstring( temp ) + L"attach-bench-" + std::to_wstring( ::GetCurrentProcessId() );
    ::CreateDirectoryW( folder.c_str(), _null );
    const std::wstring loaderPath = folder + L"\\zentuvia-64.lod";

    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = &ControlProc;
    windowClass.hInstance = ::GetModuleHandleW( _null );
    windowClass.lpszClassName = L"AttachBenchControl";
    ::RegisterClassW( &windowClass );
    windowClass.lpfnWndProc = &DefWindowProcW;
    windowClass.lpszClassName = L"AttachBenchFrame";
    ::RegisterClassW( &windowClass );
    HWND frame = ::CreateWindowExW( 0, L"AttachBenchFrame", L"frame", WS_OVERLAPPEDWINDOW, 0, 0, 800, 600, _null, _null,
                                    windowClass.hInstance, _null );
    HWND window = ::CreateWindowExW( 0, L"AttachBenchControl", L"control", WS_CHILD | WS_VISIBLE, 0, 0, 640, 480, frame,
                                     _null, windowClass.hInstance, _null );

    LoaderHost host;
    sHost = &host;
    host.mInstance = ::GetModuleHandleW( _null );
    host.SetLoader( url.c_str(), MD5::ToString( digest ), 0 );
    host.mLoaderPath = loaderPath.c_str();

    // (a) attach to the first running update.
    LARGE_INTEGER start;
    ::QueryPerformanceCounter( &start );
    if( host.AttachWindow( window ) != 0 )
        host.StartLoader( 1 );
    ::SetTimer( window, kGiveUpTimer, kGiveUpMs, _null );
    MSG message;
    while( ::GetMessageW( &message, _null, 0, 0 ) > 0 )
        ::DispatchMessageW( &message );
    const bool running = host.mGameRunning == 1;
    const double attachMs = Milliseconds( start, sRunning );
    ::KillTimer( window, kGiveUpTimer );
    host.Shutdown();

    // (b) painting ticks: attached without a loader, the timer stopped so
    // that only the ticks called here paint.
    host.mInstance = ::GetModuleHandleW( _null );
    host.AttachWindow( window );
    ::KillTimer( window, kTickTimer );
    host.Tick();
    LARGE_INTEGER paintStart, paintEnd;
    ::QueryPerformanceCounter( &paintStart );
    for( int i = 0; i < kPaintTicks; ++i )
        host.Tick();
    ::QueryPerformanceCounter( &paintEnd );
    const double tickMs = Milliseconds( paintStart, paintEnd ) / kPaintTicks;
    host.Shutdown();
    sHost = _null;

    ::DestroyWindow( frame );
    RemoveFile( loaderPath.c_str() );
    ::RemoveDirectoryW( folder.c_str() );
    if( !running )
    {
        std::printf( "error the game did not run within %u ms\n", kGiveUpMs );
        return 1;
    }
    std::printf( "attach %.2f tick %.3f\n", attachMs, tickMs );
    return 0;
}

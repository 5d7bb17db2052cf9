// Time of one download into memory through WebService::Download, as the
// product runs it: on a worker Thread, on a handle made for it, the calling
// thread sleeping between its looks at the progress float until it reads
// 1.0, as the window thread sleeps between its ticks (here at a step of one
// millisecond, so that the time measured is the download's). A caller that
// spins instead takes a core from the worker and slows what it measures.
//
//   DownloadBench URL EXPECTED_BYTES
//
// Prints "download <bytes> <milliseconds>", or a line starting with "error"
// and exit status 1 when the download did not complete with the expected
// size within 60 seconds. The time runs from the call to the moment 1.0 is
// read; stopping the idle worker afterwards is not counted. bench/run-download
// runs this beside the curl tool against the same server.
#include "Common/MemoryBuffer.h"
#include "Platform/Thread.h"
#include "Platform/WebService.h"
#include "Platform/Windows.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{
constexpr DWORD kPollMs = 1;
} // namespace

int main( int argc, char** argv )
{
    if( argc != 3 )
    {
        std::fprintf( stderr, "usage: DownloadBench URL EXPECTED_BYTES\n" );
        return 2;
    }
    const std::string narrow = argv[1];
    const std::wstring url( narrow.begin(), narrow.end() );
    const unsigned long expected = std::strtoul( argv[2], _null, 10 );

    // The handle is made before the clock starts, as the product makes its
    // loader handle once; the connection itself is part of the time.
    CURL* session = WebService::CreateSession( false );
    MemoryBuffer target;
    float progress = 0.0f;

    LARGE_INTEGER frequency, start, end;
    ::QueryPerformanceFrequency( &frequency );
    ::QueryPerformanceCounter( &start );
    Thread* worker = WebService::Download( url.c_str(), &target, 0, &progress, 0, 0xFFFFFFFF, session, L"" );
    bool done = false;
    const ULONGLONG limit = ::GetTickCount64() + 60000;
    while( worker != _null && ::GetTickCount64() < limit )
    {
        if( WebService::ReadProgress( &progress ) == 1.0f )
        {
            done = true;
            break;
        }
        ::Sleep( kPollMs );
    }
    ::QueryPerformanceCounter( &end );
    delete worker;
    WebService::DestroySession( session );

    if( !done || target.GetSize() != expected )
    {
        std::printf( "error %u bytes (expected %lu)\n", target.GetSize(), expected );
        return 1;
    }
    const double milliseconds = 1000.0 * static_cast<double>( end.QuadPart - start.QuadPart ) / frequency.QuadPart;
    std::printf( "download %u %.2f\n", target.GetSize(), milliseconds );
    return 0;
}

// pagehost: shows the ActiveX control of a page file as a browser page would.
//
//   pagehost [--url URL] [--run-ms N | --until-shown N] [--second PAGE [--second-url URL]] [--sequential] PAGE
//
// PAGE is an HTML file with one <object classid="clsid:..."> and its <param>
// tags. --url sets the URL that the page's moniker names (default: the file's
// own file:/// URL). --run-ms closes the pages after N milliseconds (default:
// when a page window is closed). --until-shown closes them as soon as every
// page's control window is shown and drawn, and is an error when that takes
// longer than N milliseconds. --second shows a second page in the same
// process, at the same time as the first, or after it with --sequential.
// Prints one line per step; exits with 0 when every page opened and closed
// with all references given back, 1 otherwise, 2 on a usage error.
#include "PageHost.h"
#include "PageLog.h"

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <memory>
#include <string>
#include <vector>

namespace
{
void Say( const std::wstring& line )
{
    PageHostSay( line );
}

struct PageRequest
{
    std::wstring mFile;
    std::wstring mURL;
};

struct OpenPage
{
    PageRequest mRequest;
    std::unique_ptr<PageHost> mHost;
};

bool OpenOne( const PageRequest& request, std::vector<OpenPage>& open )
{
    PageObject object;
    std::wstring error;
    if( !LoadPageFile( request.mFile, object, error ) )
    {
        Say( L"error: " + request.mFile + L": " + error );
        return false;
    }
    std::wstring url = request.mURL.empty() ? FileURL( request.mFile ) : request.mURL;
    OpenPage page = { request, std::unique_ptr<PageHost>( new PageHost ) };
    bool opened = page.mHost->Open( object, url, error );
    open.push_back( std::move( page ) );
    if( !opened )
    {
        Say( L"error: " + request.mFile + L": " + error );
        return false;
    }
    HWND controlWindow = open.back().mHost->GetControlWindow();
    Say( L"page " + request.mFile + L": control " + object.mClassID + L" created, " +
         std::to_wstring( object.mParams.size() ) + L" parameters loaded" );
    Say( L"page " + request.mFile + L": control active, window " +
         std::wstring( controlWindow && IsWindowVisible( controlWindow ) ? L"shown" : L"missing" ) );
    return controlWindow != _null;
}

bool CloseAll( std::vector<OpenPage>& open )
{
    bool clean = true;
    for( OpenPage& page : open )
    {
        std::wstring report;
        if( page.mHost->Close( report ) )
            Say( L"page " + page.mRequest.mFile + L": control closed, all references given back" );
        else
        {
            Say( L"error: " + page.mRequest.mFile + L": " + report );
            clean = false;
        }
    }
    open.clear();
    return clean;
}

// True when every page's control window is visible with nothing left to paint.
bool AllShown( const std::vector<OpenPage>& open )
{
    for( const OpenPage& page : open )
    {
        HWND window = page.mHost->GetControlWindow();
        if( window == _null || !IsWindowVisible( window ) || GetUpdateRect( window, _null, FALSE ) )
            return false;
    }
    return true;
}

// Runs the message loop until WM_QUIT or until runMs have passed (0: no
// limit); with untilShown, until every control is shown as well. False when
// the controls were not shown in time.
bool Run( std::vector<OpenPage>& open, DWORD runMs, bool untilShown )
{
    const ULONGLONG end = GetTickCount64() + runMs;
    for( ;; )
    {
        MSG message;
        while( PeekMessageW( &message, _null, 0, 0, PM_REMOVE ) )
        {
            if( message.message == WM_QUIT )
                return !untilShown || AllShown( open );
            bool taken = false;
            for( OpenPage& page : open )
                taken = taken || page.mHost->PreTranslate( message );
            if( taken )
                continue;
            TranslateMessage( &message );
            DispatchMessageW( &message );
        }
        // The queue is empty, paints included: what the pages were asked to do is done.
        if( untilShown && AllShown( open ) )
            return true;
        DWORD wait = INFINITE;
        if( runMs != 0 )
        {
            const ULONGLONG now = GetTickCount64();
            if( now >= end )
            {
                if( untilShown )
                    Say( L"error: the controls were not shown within " + std::to_wstring( runMs ) + L" ms" );
                return !untilShown;
            }
            wait = static_cast<DWORD>( end - now );
        }
        MsgWaitForMultipleObjects( 0, _null, FALSE, wait, QS_ALLINPUT );
    }
}

int Usage()
{
    Say( L"usage: pagehost [--url URL] [--run-ms N | --until-shown N] [--second PAGE [--second-url URL]] "
         L"[--sequential] PAGE" );
    return 2;
}
} // namespace

int wmain( int argc, wchar_t** argv )
{
    PageRequest first, second;
    DWORD runMs = 0;
    bool untilShown = false;
    bool sequential = false;
    for( int i = 1; i < argc; ++i )
    {
        std::wstring arg = argv[i];
        bool hasValue = i + 1 < argc;
        if( arg == L"--url" && hasValue )
            first.mURL = argv[++i];
        else if( ( arg == L"--run-ms" || arg == L"--until-shown" ) && hasValue )
        {
            untilShown = arg == L"--until-shown";
            runMs = static_cast<DWORD>( wcstoul( argv[++i], _null, 10 ) );
        }
        else if( arg == L"--second" && hasValue )
            second.mFile = argv[++i];
        else if( arg == L"--second-url" && hasValue )
            second.mURL = argv[++i];
        else if( arg == L"--sequential" )
            sequential = true;
        else if( !arg.empty() && arg[0] != L'-' && first.mFile.empty() )
            first.mFile = arg;
        else
            return Usage();
    }
    if( first.mFile.empty() )
        return Usage();

    if( FAILED( OleInitialize( _null ) ) )
    {
        Say( L"error: OleInitialize failed" );
        return 1;
    }
    bool ok = true;
    {
        std::vector<OpenPage> open;
        ok = OpenOne( first, open );
        if( ok && !second.mFile.empty() )
        {
            if( sequential )
            {
                ok = Run( open, runMs, untilShown );
                ok = CloseAll( open ) && ok;
            }
            ok = OpenOne( second, open ) && ok;
        }
        if( ok )
            ok = Run( open, runMs, untilShown );
        ok = CloseAll( open ) && ok;
    }
    // Lets COM unload the control's DLL now, while the process is still whole.
    CoFreeUnusedLibraries();
    OleUninitialize();
    Say( ok ? L"done" : L"failed" );
    return ok ? 0 : 1;
}

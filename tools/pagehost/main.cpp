// pagehost: shows the ActiveX control of a page file as a browser page would.
//
//   pagehost [--url URL] [--run-ms N | --until-shown N] [--second PAGE [--second-url URL]] [--sequential]
//            [--pictures LOADING.png GAME.png [--game-line TEXT]] PAGE
//
// PAGE is an HTML file with one <object classid="clsid:..."> and its <param>
// tags. --url sets the URL that the page's moniker names (default: the file's
// own file:/// URL). --run-ms closes the pages after N milliseconds (default:
// when a page window is closed). --until-shown closes them as soon as every
// page's control window is shown and drawn, and is an error when that takes
// longer than N milliseconds. --second shows a second page in the same
// process, at the same time as the first, or after it with --sequential.
// --pictures saves two PNG pictures of the first page's control, read back
// from its window: its loading screen once it has been drawn for a moment,
// and the game after the page's script logged a line containing TEXT
// (default "game started") and a serve was played with the space key; the
// run then ends (an error when N milliseconds pass first). Page script
// writes lines and closes its page through the "pagehost" object (a second
// close removes the control at once, inside the call).
// Prints one line per step; exits with 0 when every page opened and closed
// with all references given back, 1 otherwise, 2 on a usage error.
#include "PageHost.h"
#include "PageLog.h"
#include "PagePicture.h"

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

// The demo's two pictures of the first page's control, read back from its
// window: the loading screen once it has been drawn for a while and before
// the game runs, then the game once the page has logged a line containing
// mGameLine (a serve is played first, with the space key, as a player would).
struct Pictures
{
    static constexpr ULONGLONG kLoadingShownMs = 1500;
    static constexpr ULONGLONG kGamePlayedMs = 1200;

    std::wstring mLoadingPath;
    std::wstring mGamePath;
    std::wstring mGameLine = L"game started";
    int mState = 0;
    ULONGLONG mSince = 0;
    bool mFailed = false;

    bool IsWanted() const { return !mLoadingPath.empty(); }

    bool GameLogged( const OpenPage& page ) const
    {
        PageScript* script = page.mHost->GetScript();
        if( script == _null )
            return false;
        for( const std::wstring& line : script->GetLogLines() )
            if( line.find( mGameLine ) != std::wstring::npos )
                return true;
        return false;
    }

    void Save( HWND window, const std::wstring& path, const wchar_t* what )
    {
        std::wstring error;
        if( SaveWindowPicture( window, path, error ) )
            Say( std::wstring( L"picture of the " ) + what + L": " + path );
        else
        {
            Say( L"error: picture of the " + std::wstring( what ) + L": " + error );
            mFailed = true;
        }
    }

    // One look at the first page; true once both pictures are taken.
    bool Step( const std::vector<OpenPage>& open )
    {
        if( open.empty() )
            return false;
        HWND window = open[0].mHost->GetControlWindow();
        if( window == _null )
            return false;
        const ULONGLONG now = GetTickCount64();
        bool gameLogged = GameLogged( open[0] );
        switch( mState )
        {
            case 0:
                if( gameLogged )
                {
                    Say( L"error: the game ran before its loading screen was seen" );
                    mFailed = true;
                    mState = 2;
                }
                else if( WindowShowsAnything( window ) )
                {
                    mSince = now;
                    mState = 1;
                }
                return false;
            case 1:
                if( now >= mSince + kLoadingShownMs || gameLogged )
                {
                    Save( window, mLoadingPath, L"loading screen" );
                    mState = 2;
                }
                return false;
            case 2:
                if( gameLogged )
                {
                    PostMessageW( window, WM_KEYDOWN, VK_SPACE, 0x00390001 );
                    PostMessageW( window, WM_KEYUP, VK_SPACE, static_cast<LPARAM>( 0xC0390001 ) );
                    mSince = now;
                    mState = 3;
                }
                return false;
            default:
                if( now < mSince + kGamePlayedMs )
                    return false;
                Save( window, mGamePath, L"running game" );
                return true;
        }
    }
};

// Runs the message loop until WM_QUIT or until runMs have passed (0: no
// limit); with untilShown, until every control is shown as well; with
// pictures, until both are taken. False when the controls were not shown or
// the pictures not taken in time.
bool Run( std::vector<OpenPage>& open, DWORD runMs, bool untilShown, Pictures* pictures = _null )
{
    const ULONGLONG end = GetTickCount64() + runMs;
    for( ;; )
    {
        MSG message;
        // A running game asks for its next frame from each paint, so the
        // queue may never run dry: the checks below come every 100 ms anyway.
        const ULONGLONG lookAgain = GetTickCount64() + 100;
        while( GetTickCount64() < lookAgain && PeekMessageW( &message, _null, 0, 0, PM_REMOVE ) )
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
        // With the queue empty, paints included, what the pages were asked to do is done.
        if( untilShown && AllShown( open ) )
            return true;
        if( pictures != _null && pictures->Step( open ) )
            return !pictures->mFailed;
        DWORD wait = INFINITE;
        if( runMs != 0 )
        {
            const ULONGLONG now = GetTickCount64();
            if( now >= end )
            {
                if( untilShown )
                    Say( L"error: the controls were not shown within " + std::to_wstring( runMs ) + L" ms" );
                if( pictures != _null )
                    Say( L"error: the pictures were not taken within " + std::to_wstring( runMs ) + L" ms" );
                return !untilShown && pictures == _null;
            }
            wait = static_cast<DWORD>( end - now );
        }
        if( pictures != _null && wait > 100 )
            wait = 100; // the pictures are looked for between messages too
        MsgWaitForMultipleObjects( 0, _null, FALSE, wait, QS_ALLINPUT );
    }
}

int Usage()
{
    Say( L"usage: pagehost [--url URL] [--run-ms N | --until-shown N] [--second PAGE [--second-url URL]] "
         L"[--sequential] [--pictures LOADING.png GAME.png [--game-line TEXT]] PAGE" );
    return 2;
}
} // namespace

int wmain( int argc, wchar_t** argv )
{
    PageRequest first, second;
    DWORD runMs = 0;
    bool untilShown = false;
    bool sequential = false;
    Pictures pictures;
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
        else if( arg == L"--pictures" && i + 2 < argc )
        {
            pictures.mLoadingPath = argv[++i];
            pictures.mGamePath = argv[++i];
        }
        else if( arg == L"--game-line" && hasValue )
            pictures.mGameLine = argv[++i];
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
            ok = Run( open, runMs, untilShown, pictures.IsWanted() ? &pictures : _null );
        ok = CloseAll( open ) && ok;
    }
    // Lets COM unload the control's DLL now, while the process is still whole.
    CoFreeUnusedLibraries();
    OleUninitialize();
    Say( ok ? L"done" : L"failed" );
    return ok ? 0 : 1;
}

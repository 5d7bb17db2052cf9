// The host's life in a window: attaching to it and shutting down again.
#include "Common/MD5.h"
#include "GdiPlus.h"
#include "LoaderHost.h"
#include "LoaderMarker.h"
#include "LoaderSettings.h"
#include "Platform/File.h"
#include "Platform/FileSystem.h"
#include "Platform/System.h"
#include "Platform/Thread.h"
#include "Platform/WebService.h"

namespace
{
constexpr u32 kLocalPrefixLength = 8;
// The loading screen's texts: the percentage in the small font, the status in
// the large one, both in pixels.
constexpr Gdiplus::REAL kSmallFontPixels = 10;
constexpr Gdiplus::REAL kLargeFontPixels = 13;

// "Arial" in pixels, or the generic sans-serif family when Arial cannot be
// made; null only when the object cannot be allocated.
Gdiplus::Font* MakeFont( Gdiplus::REAL pixels )
{
    Gdiplus::Font* font = new Gdiplus::Font( L"Arial", pixels, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel, _null );
    if( font != _null && font->GetLastStatus() != Gdiplus::Ok )
    {
        delete font;
        font = new Gdiplus::Font( Gdiplus::FontFamily::GenericSansSerif(), pixels, Gdiplus::FontStyleRegular,
                                  Gdiplus::UnitPixel );
    }
    return font;
}

bool IsLocalUrl( StringPtr url )
{
    return url.StartsWith( L"local:\\\\", false ) || url.StartsWith( L"local://", false );
}
} // namespace

LoaderHost::CallScope::CallScope( LoaderHost& host ) : mHost( host ), mOuterDepth( host.mCallDepth )
{
    ++mHost.mCallDepth;
}

LoaderHost::CallScope::~CallScope()
{
    mHost.mCallDepth = mOuterDepth;
    if( mOuterDepth != 0 )
        return;
    // Nothing of the game or the page is on the stack any more.
    mHost.ReleaseUnloadedModule();
    if( mHost.mShutdownPending )
        mHost.Shutdown();
}

void LoaderHost::ReleaseUnloadedModule()
{
    if( !mUnloadedModule.IsValid() )
        return;
    SetEnvironment( GetLoaderMarkerName( mUnloadedModule.Get() ), L"" );
    mUnloadedModule.Reset();
}

s32 LoaderHost::AttachWindow( HWND window )
{
    CallScope call( *this );
    mWindow = window;
    mTopWindow = window;

    SendTextMessage( mWindow, L"pluginok", 0 );
    // The page's script may have closed the control from inside that call:
    // nothing more is made for this life, which ends with the outermost call.
    if( mShutdownPending )
        return 0;

    for( HWND parent = GetParentWindow( mTopWindow ); parent != _null; parent = GetParentWindow( mTopWindow ) )
        mTopWindow = parent;

    Gdiplus::GdiplusStartupInput startup;
    Gdiplus::GdiplusStartup( &mGdiplusToken, &startup, _null );
    mLoadingImage = LoadResourceImage( L"IDR_LOADING" );
    mSmallFont = MakeFont( kSmallFontPixels );
    mLargeFont = MakeFont( kLargeFontPixels );

    SetWindowTimer( mWindow, kTickTimer, kTickMilliseconds, _null );

    if( mLoaderPath.Length() == 0 )
        return 0;

    if( IsLocalUrl( mLoaderUrl ) && mLoaderUrl.Length() > kLocalPrefixLength )
    {
        String localPath( mLoaderUrl.Str() + kLocalPrefixLength );
        if( FileExists( localPath ) )
        {
            mLoaderProgress = 1.0f;
            mLoaderPath = localPath;
            return 1;
        }
    }

    // A cached container that does not unpack, or states more than the
    // largest loader, is left as it is and counts as no match: the download
    // follows.
    if( DecompressFile( mLoaderPath, GetLargestLoaderSize() ) &&
        StringPtr( MD5::ToString( ComputeFileMD5( mLoaderPath ) ) ).EqualsIgnoreCase( mLoaderMD5 ) )
    {
        mLoaderProgress = 1.0f;
        return 1;
    }

    DownloadLoader();
    return 0;
}

void LoaderHost::Shutdown()
{
    if( mCallDepth != 0 )
    {
        mShutdownPending = true;
        return;
    }
    // What the game's delete call asks of the host meanwhile waits, and a
    // shutdown it asks for is this one.
    CallScope teardown( *this );
    UnloadLoader();
    // No call into the game is on the stack: its library goes now, before
    // the copy of its file is deleted.
    ReleaseUnloadedModule();

    delete mLoadingImage;
    mLoadingImage = _null;
    delete mSmallFont;
    mSmallFont = _null;
    delete mLargeFont;
    mLargeFont = _null;
    if( mGdiplusToken != 0 )
    {
        Gdiplus::GdiplusShutdown( mGdiplusToken );
        mGdiplusToken = 0;
    }

    // The download and unpack workers are stopped, or let go (a download
    // worker with the session it is using), before the session is destroyed
    // and before Reset clears the buffer they write into.
    StopDownload();
    if( mSession != _null )
    {
        WebService::DestroySession( mSession );
        mSession = _null;
    }

    if( mTempLoaderFile != 0 )
        RemoveFile( mLoaderPath );

    Reset();
    mShutdownPending = false;
}

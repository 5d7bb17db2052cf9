// The tick that drives the game and the loading screen painted until it runs.
#include "LoadingScreen.h"

#include "Common/MemoryBuffer.h"
#include "Common/StringFormatter.h"
#include "Common/Time.h"
#include "GdiPlus.h"
#include "LoaderHost.h"
#include "Platform/FileSystem.h"
#include "Platform/System.h"
#include "Platform/UniqueHandle.h"
#include "Platform/WebService.h"
#include "framework/ComPtr.h"

#include <cstring>
#include <tuple>

namespace
{
constexpr u32 kFrameCount = 24;
constexpr u32 kFrameMilliseconds = 83;
constexpr u32 kUnfocusedSleep = 10;
constexpr u32 kMinimizedSleep = 100;
constexpr Gdiplus::ARGB kBackground = 0xFF111111;
constexpr Gdiplus::ARGB kTextColour = 0xFFFFFFFF;
constexpr s32 kStatusWidth = 400;
constexpr s32 kStatusHeight = 60;
constexpr s32 kStatusOffset = 200;

void SendActivation( LoaderHost& host, u32 state )
{
    host.mFocusState = state;
    const WindowMessage activation = { WM_ACTIVATE, state, 0 };
    host.ForwardMessage( activation );
}

// Tells the game when the keyboard focus comes to the control or leaves it;
// focus on an ancestor (the browser's frame) changes nothing. While the focus
// is elsewhere the tick yields the thread a little.
void TrackFocus( LoaderHost& host )
{
    const HWND focus = GetFocusWindow();
    if( focus == host.mWindow )
    {
        if( host.mFocusState != 1 )
            SendActivation( host, 1 );
        return;
    }
    for( HWND ancestor = GetParentWindow( host.mWindow ); ancestor != _null; ancestor = GetParentWindow( ancestor ) )
        if( ancestor == focus )
            return;
    if( host.mFocusState != 0 )
        SendActivation( host, 0 );
    ThreadSleep( IsWindowMinimized( host.mTopWindow ) ? kMinimizedSleep : kUnfocusedSleep );
}

// Double-buffered: drawn into a memory bitmap of the client size, then copied
// to the window in one go.
void PaintLoadingScreen( LoaderHost& host, u32 elapsed )
{
    const RECT client = GetWindowClientRect( host.mWindow );
    WindowDc window( host.mWindow );
    if( !window.IsValid() )
        return;
    UniqueMemoryDc memory( CreateCompatibleDC( window.Get() ) );
    UniqueBitmap bitmap( CreateCompatibleBitmap( window.Get(), client.right, client.bottom ) );
    if( !memory.IsValid() || !bitmap.IsValid() )
        return;
    {
        SelectedObject selected( memory.Get(), bitmap.Get() );
        DrawLoadingScreen( host, memory.Get(), client.right - client.left, client.bottom - client.top, elapsed );
        BitBlt( window.Get(), 0, 0, client.right, client.bottom, memory.Get(), 0, 0, SRCCOPY );
    }
}
} // namespace

String FormatPercentage( float progress )
{
    // The product is taken in single precision, as the worker publishes it.
    const float percent = progress * 100.0f;
    return StringFormatter::FormatString( L"%3.0f%%", static_cast<double>( percent ) );
}

void DrawLoadingScreen( LoaderHost& host, HDC dc, s32 width, s32 height, u32 elapsed )
{
    Gdiplus::Graphics graphics( dc );
    {
        Gdiplus::SolidBrush background( ( Gdiplus::Color( kBackground ) ) );
        graphics.FillRectangle( &background, 0, 0, width, height );
    }

    Gdiplus::Image* image = host.mLoadingImage;
    if( image == _null )
        return;
    const s32 w = static_cast<s32>( image->GetWidth() );
    const s32 h = static_cast<s32>( image->GetHeight() );
    const s32 x = ( width - 2 ) / 2;
    const s32 y = ( height - 2 ) / 2;

    host.mFrameTime += elapsed;
    if( host.mFrameTime > kFrameMilliseconds )
    {
        host.mFrameTime = 0;
        host.mFrameIndex = ( host.mFrameIndex + 1 ) % kFrameCount;
    }
    image->SelectActiveFrame( &Gdiplus::FrameDimensionTime, host.mFrameIndex );
    graphics.DrawImage( image, x, y, w, h );

    Gdiplus::SolidBrush white( ( Gdiplus::Color( kTextColour ) ) );
    Gdiplus::StringFormat format( 0, LANG_NEUTRAL );
    format.SetAlignment( Gdiplus::StringAlignmentCenter );
    format.SetLineAlignment( Gdiplus::StringAlignmentCenter );

    const float progress = WebService::ReadProgress( &host.mLoaderProgress );
    if( host.mSmallFont != _null )
    {
        const String percentage = FormatPercentage( progress );
        const Gdiplus::RectF around( static_cast<Gdiplus::REAL>( x ), static_cast<Gdiplus::REAL>( y ),
                                     static_cast<Gdiplus::REAL>( w ), static_cast<Gdiplus::REAL>( h ) );
        graphics.DrawString( percentage.Str(), -1, host.mSmallFont, around, &format, &white );
    }

    // Said when the game was stopped, when its ready file did not start, and
    // when it has no folder to be fetched into.
    const bool showStatus =
        host.mBlocked == 1 || host.mNoInstallFolder == 1 || ( host.mLoaderModule == _null && progress == 1.0f );
    if( showStatus && host.mLargeFont != _null )
    {
        const String status = StringFormatter::FormatString( L"%ls", host.mMessage.Str() );
        const Gdiplus::RectF below( static_cast<Gdiplus::REAL>( x - kStatusOffset + w / 2 ),
                                    static_cast<Gdiplus::REAL>( y + h ), kStatusWidth, kStatusHeight );
        graphics.DrawString( status.Str(), -1, host.mLargeFont, below, &format, &white );
    }
}

void LoaderHost::Tick()
{
    // The game's calls may have the page close the control.
    CallScope call( *this );
    const u32 now = Time::GetCurrentTickCount();
    const u32 elapsed = now - mLastTick;
    mLastTick = now;

    if( mUpdateFunc != _null && mBlocked == 0 && !mShutdownPending )
    {
        TrackFocus( *this );
        // The game may have been stopped while it handled the activation.
        if( mUpdateFunc != _null && !mShutdownPending && mUpdateFunc( mWindow, elapsed ) != 0 )
        {
            if( mGameRunning == 0 )
            {
                KillWindowTimer( mWindow, kTickTimer );
                mGameRunning = 1;
            }
            if( mRenderFunc != _null && !mShutdownPending )
                mRenderFunc( mWindow );
        }
    }
    // A control closed meanwhile has nothing more to check or to show.
    if( mShutdownPending )
        return;

    CheckBlockList();

    if( mGameRunning == 1 && mBlocked == 0 )
        return;
    // Without GDI+ (before attach or after shutdown) there is nothing to draw with.
    if( mGdiplusToken != 0 )
        PaintLoadingScreen( *this, elapsed );
}

Gdiplus::Image* LoaderHost::LoadResourceImage( const wchar_t* name )
{
    MemoryBuffer data;
    if( !LoadResourceData( mInstance, name, data ) || data.GetSize() == 0 )
        return _null;

    UniqueGlobalMemory block( GlobalAlloc( GMEM_MOVEABLE, data.GetSize() ) );
    if( !block.IsValid() )
        return _null;
    void* bytes = GlobalLock( block.Get() );
    if( bytes == _null )
        return _null;
    std::memcpy( bytes, data.GetData(), data.GetSize() );
    GlobalUnlock( block.Get() );

    // The image reads its frames from the stream whenever one is selected:
    // the block lives as long as the stream, which frees it with its last
    // reference, the image's.
    ComPtr<IStream> stream;
    if( FAILED( CreateStreamOnHGlobal( block.Get(), TRUE, stream.Receive() ) ) )
        return _null;
    // The stream frees the block from now on.
    std::ignore = block.Release();
    return Gdiplus::Image::FromStream( stream.Get(), FALSE );
}

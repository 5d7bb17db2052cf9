#include "LoadingScreen.h"

#include "GdiPlus.h"
#include "HostWindowFixture.h"
#include "LoaderHost.h"
#include "PagePicture.h"
#include "Platform/UniqueHandle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace
{

using plugintest::HostWindowFixture;
using plugintest::TakeTickTimer;

constexpr u32 kBackground = 0x111111;
constexpr u32 kWhite = 0xFFFFFF;
constexpr u32 kImageColour = 0xFF0000;

// A 32-bit top-down surface whose pixels the test reads directly.
class Surface
{
public:
    Surface( int width, int height ) : mWidth( width ), mHeight( height ), mDc( CreateCompatibleDC( _null ) )
    {
        BITMAPINFO info = TopDownBitmapInfo( width, height );
        void* bits = _null;
        mBitmap.Reset( CreateDIBSection( mDc.Get(), &info, DIB_RGB_COLORS, &bits, _null, 0 ) );
        mBits = static_cast<u32*>( bits );
        mSelected.emplace( mDc.Get(), mBitmap.Get() );
    }

    HDC Dc() const { return mDc.Get(); }
    u32 At( int x, int y ) const { return mBits[y * mWidth + x] & 0xFFFFFF; }

    // Pixels of colour inside [left, right) x [top, bottom), and outside it.
    int Count( u32 colour, RECT area, bool inside ) const
    {
        int count = 0;
        for( int y = 0; y < mHeight; ++y )
        {
            for( int x = 0; x < mWidth; ++x )
            {
                const bool in = x >= area.left && x < area.right && y >= area.top && y < area.bottom;
                if( in == inside && At( x, y ) == colour )
                    ++count;
            }
        }
        return count;
    }

    // The smallest rectangle holding every pixel of colour (inside area).
    RECT Bounds( u32 colour, RECT area = { 0, 0, 1 << 30, 1 << 30 } ) const
    {
        RECT bounds = { mWidth, mHeight, -1, -1 };
        for( int y = std::max<int>( 0, area.top ); y < std::min<int>( mHeight, area.bottom ); ++y )
        {
            for( int x = std::max<int>( 0, area.left ); x < std::min<int>( mWidth, area.right ); ++x )
            {
                if( At( x, y ) == colour )
                {
                    bounds.left = std::min<LONG>( bounds.left, x );
                    bounds.top = std::min<LONG>( bounds.top, y );
                    bounds.right = std::max<LONG>( bounds.right, x + 1 );
                    bounds.bottom = std::max<LONG>( bounds.bottom, y + 1 );
                }
            }
        }
        return bounds;
    }

    // The pixels of area, row by row.
    std::vector<u32> Pixels( RECT area ) const
    {
        std::vector<u32> pixels;
        for( int y = area.top; y < area.bottom; ++y )
            for( int x = area.left; x < area.right; ++x )
                pixels.push_back( At( x, y ) );
        return pixels;
    }

private:
    int mWidth;
    int mHeight;
    UniqueMemoryDc mDc;
    UniqueBitmap mBitmap;
    u32* mBits = _null;
    std::optional<SelectedObject> mSelected;
};

bool Same( RECT a, RECT b )
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::string Text( RECT r )
{
    return std::to_string( r.left ) + "," + std::to_string( r.top ) + " - " + std::to_string( r.right ) + "," +
           std::to_string( r.bottom );
}

class LoadingScreenTest : public HostWindowFixture
{
protected:
    void SetUp() override
    {
        HostWindowFixture::SetUp();
        // Attached without a loader: GDI+ started, the animation and the fonts made.
        ASSERT_EQ( mHost.AttachWindow( mWindow ), 0 );
        ASSERT_NE( mHost.mLoadingImage, _null );
    }

    // A plain 56 x 56 image of one colour in place of the animation, so that
    // where it lands can be read off the pixels.
    void UsePlainImage()
    {
        Gdiplus::Bitmap* plain = new Gdiplus::Bitmap( 56, 56, PixelFormat32bppARGB );
        {
            Gdiplus::Graphics graphics( plain );
            graphics.Clear( Gdiplus::Color( 0xFF000000 | kImageColour ) );
        }
        delete mHost.mLoadingImage;
        mHost.mLoadingImage = plain;
    }
};

TEST( LoadingScreenTextTest, PercentageHasThreePlaces )
{
    struct Case
    {
        float mProgress;
        const wchar_t* mText;
    };
    // 0.9999 is the highest a running download shows.
    const Case cases[] = { { 0.0f, L"  0%" }, { 0.5f, L" 50%" }, { 0.9999f, L"100%" }, { 1.0f, L"100%" } };
    for( const Case& c : cases )
    {
        SCOPED_TRACE( c.mProgress );
        EXPECT_EQ( std::wstring( FormatPercentage( c.mProgress ).Str() ), c.mText );
    }
}

TEST_F( LoadingScreenTest, AnimationComesFromTheModuleResources )
{
    Gdiplus::Image* image = mHost.mLoadingImage;
    EXPECT_EQ( image->GetWidth(), 56u );
    EXPECT_EQ( image->GetHeight(), 56u );
    EXPECT_EQ( image->GetFrameCount( &Gdiplus::FrameDimensionTime ), 24u );
    EXPECT_EQ( mHost.LoadResourceImage( L"NO_SUCH_IMAGE" ), _null );
}

TEST_F( LoadingScreenTest, ImageSitsInTheMiddleAndTheStatusBelowIt )
{
    UsePlainImage();
    mHost.mMessage = L"Loader refused";
    struct Case
    {
        int mWidth;
        int mHeight;
        RECT mImage;
    };
    const Case cases[] = {
        { 640, 480, { 319, 239, 375, 295 } },
        // The halves truncate.
        { 641, 481, { 319, 239, 375, 295 } },
        // Toward zero: (1 - 2) / 2 is 0, and only the image's corner shows.
        { 1, 1, { 0, 0, 1, 1 } },
    };
    for( const Case& c : cases )
    {
        SCOPED_TRACE( std::to_string( c.mWidth ) + " x " + std::to_string( c.mHeight ) );
        Surface surface( c.mWidth, c.mHeight );
        DrawLoadingScreen( mHost, surface.Dc(), c.mWidth, c.mHeight, 0 );
        // Text antialiasing may tint the image's edge: its extent is read
        // from the pixels it alone can make.
        EXPECT_TRUE( Same( surface.Bounds( kImageColour ), c.mImage ) ) << Text( surface.Bounds( kImageColour ) );
        if( c.mWidth > 1 )
        {
            EXPECT_EQ( surface.At( 0, 0 ), kBackground );
            EXPECT_EQ( surface.At( c.mWidth - 1, c.mHeight - 1 ), kBackground );
        }
    }
}

TEST_F( LoadingScreenTest, TextsAreDrawnWhereTheyBelong )
{
    UsePlainImage();
    mHost.mMessage = L"Loader refused";
    const RECT image = { 319, 239, 375, 295 };
    const RECT status = { 147, 295, 547, 355 };
    struct Case
    {
        const char* mName;
        float mProgress;
        u8 mBlocked;
        u8 mNoInstallFolder;
        bool mStatus;
    };
    const Case cases[] = {
        // A download still running shows no status text.
        { "downloading", 0.5f, 0, 0, false },
        // The file was ready, but no loader is loaded: the message shows.
        { "start failed", 1.0f, 0, 0, true },
        { "blocked", 1.0f, 1, 0, true },
        // Nothing is fetched without a folder: the message says why, whatever
        // the percentage (one with white pixels of its own is taken here).
        { "no install folder", 0.5f, 0, 1, true },
    };
    for( const Case& c : cases )
    {
        SCOPED_TRACE( c.mName );
        mHost.mLoaderProgress = c.mProgress;
        mHost.mBlocked = c.mBlocked;
        mHost.mNoInstallFolder = c.mNoInstallFolder;
        Surface surface( 640, 480 );
        DrawLoadingScreen( mHost, surface.Dc(), 640, 480, 0 );
        // The percentage: white on the image.
        EXPECT_GT( surface.Count( kWhite, image, true ), 0 );
        // The status text: white on the background below it, or nothing.
        const int statusPixels = surface.Count( kWhite, status, true );
        EXPECT_EQ( statusPixels > 0, c.mStatus ) << statusPixels;
        RECT both = { status.left, image.top, status.right, status.bottom };
        EXPECT_EQ( surface.Count( kWhite, both, false ), 0 );
    }
}

// The percentage is drawn in 10 pixels and the status in 13, each centred
// in its rectangle: the host's drawing matches the same text drawn there in
// that size of the host's font family, and not the other size.
TEST_F( LoadingScreenTest, PercentageIsDrawnIn10PixelsAndTheStatusIn13 )
{
    struct Made
    {
        const char* mName;
        Gdiplus::Font* mFont;
        Gdiplus::REAL mPixels;
    };
    const Made made[] = { { "percentage", mHost.mSmallFont, 10 }, { "status", mHost.mLargeFont, 13 } };
    for( const Made& font : made )
    {
        SCOPED_TRACE( font.mName );
        EXPECT_EQ( font.mFont->GetSize(), font.mPixels );
        EXPECT_EQ( font.mFont->GetUnit(), Gdiplus::UnitPixel );
        EXPECT_EQ( font.mFont->GetStyle(), Gdiplus::FontStyleRegular );
    }

    UsePlainImage();
    // One text for both, so that only the size tells them apart.
    mHost.mLoaderProgress = 1.0f;
    mHost.mMessage = L"100%";
    Surface drawn( 640, 480 );
    DrawLoadingScreen( mHost, drawn.Dc(), 640, 480, 0 );

    Gdiplus::FontFamily family;
    ASSERT_EQ( mHost.mSmallFont->GetFamily( &family ), Gdiplus::Ok );
    struct Place
    {
        const char* mName;
        RECT mArea;
        Gdiplus::REAL mPixels;
        Gdiplus::REAL mOtherPixels;
    };
    const Place places[] = {
        { "percentage, on the image", { 319, 239, 375, 295 }, 10, 13 },
        { "status, below it", { 147, 295, 547, 355 }, 13, 10 },
    };
    for( const Place& text : places )
    {
        SCOPED_TRACE( text.mName );
        std::vector<RECT> references;
        for( Gdiplus::REAL pixels : { text.mPixels, text.mOtherPixels } )
        {
            Surface reference( 640, 480 );
            Gdiplus::Graphics graphics( reference.Dc() );
            Gdiplus::SolidBrush background( ( Gdiplus::Color( 0xFF000000 | kBackground ) ) );
            graphics.FillRectangle( &background, 0, 0, 640, 480 );
            Gdiplus::SolidBrush image( ( Gdiplus::Color( 0xFF000000 | kImageColour ) ) );
            graphics.FillRectangle( &image, 319, 239, 56, 56 );
            Gdiplus::Font font( &family, pixels, Gdiplus::FontStyleRegular, Gdiplus::UnitPixel );
            Gdiplus::StringFormat format( 0, LANG_NEUTRAL );
            format.SetAlignment( Gdiplus::StringAlignmentCenter );
            format.SetLineAlignment( Gdiplus::StringAlignmentCenter );
            Gdiplus::SolidBrush white( ( Gdiplus::Color( 0xFF000000 | kWhite ) ) );
            const Gdiplus::RectF layout( static_cast<Gdiplus::REAL>( text.mArea.left ),
                                         static_cast<Gdiplus::REAL>( text.mArea.top ),
                                         static_cast<Gdiplus::REAL>( text.mArea.right - text.mArea.left ),
                                         static_cast<Gdiplus::REAL>( text.mArea.bottom - text.mArea.top ) );
            graphics.DrawString( L"100%", -1, &font, layout, &format, &white );
            graphics.Flush();
            references.push_back( reference.Bounds( kWhite ) );
        }
        ASSERT_FALSE( Same( references[0], references[1] ) ) << "the two sizes can be told apart";
        const RECT bounds = drawn.Bounds( kWhite, text.mArea );
        EXPECT_TRUE( Same( bounds, references[0] ) )
            << Text( bounds ) << " drawn, " << Text( references[0] ) << " in " << text.mPixels << " px";
    }
}

// The status text is centred on the image's middle column in a 400 pixel
// wide rectangle, wherever the image lies.
TEST_F( LoadingScreenTest, StatusTextIsCentredUnderTheImageIn400Pixels )
{
    UsePlainImage();
    mHost.mLoaderProgress = 1.0f;
    struct Case
    {
        int mWidth;
        int mHeight;
    };
    const Case sizes[] = { { 640, 480 }, { 900, 300 }, { 420, 200 } };
    // Short words, so that a long text wraps into lines that nearly fill the
    // rectangle.
    const wchar_t* longText = L"ab cd ef gh ij kl mn op qr st uv wx yz ab cd ef gh ij kl mn op qr st uv wx yz ab cd ef "
                              L"gh ij kl mn op qr st uv wx yz ab cd ef gh ij kl mn op qr st uv wx yz";
    for( const Case& size : sizes )
    {
        SCOPED_TRACE( std::to_string( size.mWidth ) + " x " + std::to_string( size.mHeight ) );
        const int middle = ( size.mWidth - 2 ) / 2 + 28;
        const int top = ( size.mHeight - 2 ) / 2 + 56;
        const RECT below = { 0, top, size.mWidth, size.mHeight };

        mHost.mMessage = L"Loader refused";
        Surface shortStatus( size.mWidth, size.mHeight );
        DrawLoadingScreen( mHost, shortStatus.Dc(), size.mWidth, size.mHeight, 0 );
        const RECT word = shortStatus.Bounds( kWhite, below );
        ASSERT_LT( word.left, word.right ) << "the status is drawn";
        // A glyph's edge may fall on either side of a half pixel.
        EXPECT_LE( std::abs( ( word.left + word.right ) - 2 * middle ), 3 ) << Text( word );

        mHost.mMessage = longText;
        Surface longStatus( size.mWidth, size.mHeight );
        DrawLoadingScreen( mHost, longStatus.Dc(), size.mWidth, size.mHeight, 0 );
        const RECT lines = longStatus.Bounds( kWhite, below );
        EXPECT_GE( lines.left, middle - 200 ) << Text( lines );
        EXPECT_LE( lines.right, middle + 200 ) << Text( lines );
        EXPECT_GT( lines.right - lines.left, 340 ) << "wrapped at the rectangle's width: " << Text( lines );
    }
}

// The frame the animation's clock selects is the one on the screen: each
// drawing matches that frame of the animation drawn by itself in the same
// place (the percentage left out, so that only the frame shows).
TEST_F( LoadingScreenTest, TheSelectedFrameIsTheOneDrawn )
{
    std::unique_ptr<Gdiplus::Image> animation( mHost.LoadResourceImage( L"IDR_LOADING" ) );
    ASSERT_NE( animation, _null );
    const RECT image = { 319, 239, 375, 295 };
    auto frame = [&]( u32 index )
    {
        Surface reference( 640, 480 );
        Gdiplus::Graphics graphics( reference.Dc() );
        Gdiplus::SolidBrush background( ( Gdiplus::Color( 0xFF000000 | kBackground ) ) );
        graphics.FillRectangle( &background, 0, 0, 640, 480 );
        animation->SelectActiveFrame( &Gdiplus::FrameDimensionTime, index );
        graphics.DrawImage( animation.get(), 319, 239, 56, 56 );
        graphics.Flush();
        return reference.Pixels( image );
    };
    std::vector<std::vector<u32>> frames;
    for( u32 index = 0; index < 24; ++index )
        frames.push_back( frame( index ) );
    for( u32 index = 1; index < 12; ++index )
        ASSERT_NE( frames[index], frames[0] ) << "frame " << index << " can be told from frame 0";

    Gdiplus::Font* percentageFont = mHost.mSmallFont;
    mHost.mSmallFont = _null;
    struct Case
    {
        u32 mFrame;
        u32 mFrameTime;
        u32 mElapsed;
        u32 mDrawn;
    };
    const Case cases[] = {
        { 0, 0, 0, 0 },   { 5, 0, 0, 5 },   { 5, 0, 84, 6 },   { 5, 50, 33, 5 },
        { 5, 50, 34, 6 }, { 17, 0, 0, 17 }, { 23, 0, 100, 0 }, { 11, 0, 84, 12 },
    };
    for( const Case& c : cases )
    {
        SCOPED_TRACE( std::to_string( c.mFrame ) + " +" + std::to_string( c.mElapsed ) + " ms" );
        mHost.mFrameIndex = c.mFrame;
        mHost.mFrameTime = c.mFrameTime;
        Surface drawn( 640, 480 );
        DrawLoadingScreen( mHost, drawn.Dc(), 640, 480, c.mElapsed );
        ASSERT_EQ( mHost.mFrameIndex, c.mDrawn );
        EXPECT_TRUE( drawn.Pixels( image ) == frames[c.mDrawn] ) << "frame " << c.mDrawn << " is drawn";
    }
    mHost.mSmallFont = percentageFont;
}

TEST_F( LoadingScreenTest, WithoutAnImageOnlyTheBackgroundIsPainted )
{
    delete mHost.mLoadingImage;
    mHost.mLoadingImage = _null;
    mHost.mLoaderProgress = 1.0f;
    mHost.mMessage = L"Loader refused";
    Surface surface( 640, 480 );
    DrawLoadingScreen( mHost, surface.Dc(), 640, 480, 500 );
    const RECT nothing = { 0, 0, 0, 0 };
    EXPECT_EQ( surface.Count( kBackground, nothing, false ), 640 * 480 );
    EXPECT_EQ( mHost.mFrameIndex, 0u );
}

TEST_F( LoadingScreenTest, FramesAdvanceAfterMoreThan83Milliseconds )
{
    struct Case
    {
        u32 mStartFrame;
        std::vector<u32> mElapsed;
        u32 mFrame;
        u32 mFrameTime;
    };
    const Case cases[] = {
        { 0, { 100, 100, 100 }, 3, 0 },
        { 0, { 50, 50, 50, 50 }, 2, 0 },
        { 0, { 83 }, 0, 83 },
        { 0, { 84 }, 1, 0 },
        // The excess is dropped, not carried.
        { 0, { 160, 60 }, 1, 60 },
        { 23, { 100 }, 0, 0 },
    };
    Surface surface( 64, 64 );
    for( const Case& c : cases )
    {
        SCOPED_TRACE( ::testing::PrintToString( c.mElapsed ) );
        mHost.mFrameIndex = c.mStartFrame;
        mHost.mFrameTime = 0;
        for( u32 elapsed : c.mElapsed )
            DrawLoadingScreen( mHost, surface.Dc(), 64, 64, elapsed );
        EXPECT_EQ( mHost.mFrameIndex, c.mFrame );
        EXPECT_EQ( mHost.mFrameTime, c.mFrameTime );
    }
}

// A game whose update answers what the test scripts, recording every call.
struct ScriptedGame
{
    static s32 Update( HWND, u32 elapsed )
    {
        sElapsed.push_back( elapsed );
        const s32 answer = sAnswers.empty() ? 1 : sAnswers.front();
        if( !sAnswers.empty() )
            sAnswers.erase( sAnswers.begin() );
        return answer;
    }
    static s32 Render( HWND )
    {
        ++sRenders;
        return 0;
    }
    static s32 Message( HWND, u32 message, WPARAM wParam, LPARAM )
    {
        if( message == WM_ACTIVATE )
            sActivations.push_back( static_cast<int>( wParam ) );
        return 0;
    }
    static void Reset( std::vector<s32> answers )
    {
        sAnswers = answers;
        sElapsed.clear();
        sActivations.clear();
        sRenders = 0;
    }

    static inline std::vector<s32> sAnswers;
    static inline std::vector<u32> sElapsed;
    static inline std::vector<int> sActivations;
    static inline int sRenders = 0;
};

class TickTest : public LoadingScreenTest
{
protected:
    void SetUp() override
    {
        LoadingScreenTest::SetUp();
        mHost.mUpdateFunc = &ScriptedGame::Update;
        mHost.mRenderFunc = &ScriptedGame::Render;
        mHost.mMessageFunc = &ScriptedGame::Message;
        SetFocus( mWindow );
    }

    void TearDown() override
    {
        // Not a loaded library: nothing for the shutdown to unload.
        mHost.mUpdateFunc = _null;
        mHost.mRenderFunc = _null;
        mHost.mMessageFunc = _null;
        LoadingScreenTest::TearDown();
    }

    // True when this tick painted the loading screen (the animation's clock moved).
    bool TickPainted()
    {
        const u32 before = mHost.mFrameTime + mHost.mFrameIndex * 1000;
        mHost.mLastTick -= 30;
        mHost.Tick();
        return mHost.mFrameTime + mHost.mFrameIndex * 1000 != before;
    }
};

TEST_F( TickTest, FirstRunningUpdateKillsTheTimerAndRendersFromThenOnOnlyOnNonZero )
{
    ScriptedGame::Reset( { 0, 1, 0, 1 } );
    mHost.mLastTick -= 500;
    EXPECT_TRUE( TickPainted() );
    EXPECT_GE( ScriptedGame::sElapsed.at( 0 ), 500u );
    EXPECT_EQ( ScriptedGame::sRenders, 0 );
    EXPECT_EQ( mHost.mGameRunning, 0 );

    // The first non-zero update: running, timer gone, rendered on that tick.
    EXPECT_FALSE( TickPainted() );
    EXPECT_EQ( mHost.mGameRunning, 1 );
    EXPECT_EQ( ScriptedGame::sRenders, 1 );
    EXPECT_FALSE( TakeTickTimer( mWindow ) );

    // A zero answer renders nothing but the game stays running.
    EXPECT_FALSE( TickPainted() );
    EXPECT_EQ( ScriptedGame::sRenders, 1 );
    EXPECT_EQ( mHost.mGameRunning, 1 );
    EXPECT_FALSE( TickPainted() );
    EXPECT_EQ( ScriptedGame::sRenders, 2 );
    EXPECT_EQ( ScriptedGame::sElapsed.size(), 4u );

    // A block brings the loading screen back and stops the updates.
    mHost.mBlocked = 1;
    EXPECT_TRUE( TickPainted() );
    EXPECT_EQ( ScriptedGame::sElapsed.size(), 4u );
}

TEST_F( TickTest, ActivationIsSentOncePerChangeAndAncestorFocusChangesNothing )
{
    UniqueWindow elsewhere( CreateWindowExW( 0, L"HostWindowFixtureFrame", L"elsewhere", WS_OVERLAPPEDWINDOW, 0, 0, 100,
                                             100, _null, _null, GetModuleHandleW( _null ), _null ) );
    HWND inside = CreateWindowExW( 0, L"HostWindowFixtureFrame", L"inside", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10,
                                   mWindow, _null, GetModuleHandleW( _null ), _null );
    ASSERT_NE( elsewhere.Get(), _null );
    ASSERT_NE( inside, _null );
    ScriptedGame::Reset( {} );
    // Changes before the game runs are not delivered: run it first.
    mHost.mGameRunning = 1;
    struct Step
    {
        HWND mFocus;
        std::vector<int> mActivations; // all delivered so far
        u32 mState;
    };
    const Step steps[] = {
        { mWindow, { 1 }, 1 },
        { mWindow, { 1 }, 1 },
        { mFrame, { 1 }, 1 },
        { elsewhere.Get(), { 1, 0 }, 0 },
        { elsewhere.Get(), { 1, 0 }, 0 },
        { mFrame, { 1, 0 }, 0 },
        { mWindow, { 1, 0, 1 }, 1 },
        // A child of the control's window counts as elsewhere.
        { inside, { 1, 0, 1, 0 }, 0 },
    };
    int index = 0;
    for( const Step& step : steps )
    {
        SCOPED_TRACE( index++ );
        SetFocus( step.mFocus );
        ASSERT_EQ( GetFocus(), step.mFocus );
        mHost.Tick();
        EXPECT_EQ( ScriptedGame::sActivations, step.mActivations );
        EXPECT_EQ( mHost.mFocusState, step.mState );
    }
}

TEST_F( TickTest, FocusElsewhereSleepsLongerWhileMinimized )
{
    UniqueWindow elsewhere( CreateWindowExW( 0, L"HostWindowFixtureFrame", L"elsewhere", WS_OVERLAPPEDWINDOW, 0, 0, 100,
                                             100, _null, _null, GetModuleHandleW( _null ), _null ) );
    ASSERT_NE( elsewhere.Get(), _null );
    ScriptedGame::Reset( {} );
    ShowWindow( mFrame, SW_SHOWMINNOACTIVE );
    ASSERT_TRUE( IsIconic( mFrame ) );
    SetFocus( elsewhere.Get() );
    // A sleep is never shorter than asked; no upper bound is assumed.
    const ULONGLONG start = GetTickCount64();
    mHost.Tick();
    EXPECT_GE( GetTickCount64() - start, 90u );
    // Focus on the frame itself neither sleeps nor changes the state.
    SetFocus( mFrame );
    mHost.Tick();
    EXPECT_EQ( mHost.mFocusState, 0u );
    ShowWindow( mFrame, SW_HIDE );
}

} // namespace

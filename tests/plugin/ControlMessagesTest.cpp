// The control window's message table on a real window: a recording window
// procedure stands for the one in place before the control's, a recording
// target for the control and its host.
#include "ControlMessages.h"

#include "ScriptBridge.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
constexpr LRESULT kPreviousAnswer = 77;
constexpr LONG_PTR kPreviousUserData = 0x5150;
constexpr u32 kChangeYourselfMessage = WM_APP + 9;

struct Received
{
    u32 message;
    WPARAM wParam;
    LPARAM lParam;
    LONG_PTR userData;
};
std::vector<Received> sPrevious;
std::vector<Received> sSecondPrevious;

LRESULT CALLBACK SecondPreviousWindowProc( HWND window, UINT message, WPARAM wParam, LPARAM lParam )
{
    sSecondPrevious.push_back( { message, wParam, lParam, GetWindowLongPtrW( window, GWLP_USERDATA ) } );
    return DefWindowProcW( window, message, wParam, lParam );
}

// The window procedure in place before the control's; it records what reaches
// it and, asked to, replaces its own procedure and user data.
LRESULT CALLBACK PreviousWindowProc( HWND window, UINT message, WPARAM wParam, LPARAM lParam )
{
    if( message == WM_NCCREATE || message == WM_CREATE || message == WM_NCCALCSIZE || message == WM_DESTROY ||
        message == WM_NCDESTROY )
        return DefWindowProcW( window, message, wParam, lParam );
    sPrevious.push_back( { message, wParam, lParam, GetWindowLongPtrW( window, GWLP_USERDATA ) } );
    if( message == kChangeYourselfMessage )
    {
        SetWindowLongPtrW( window, GWLP_USERDATA, 0xABC );
        SetWindowLongPtrW( window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>( &SecondPreviousWindowProc ) );
    }
    return kPreviousAnswer;
}

LRESULT CALLBACK TargetWindowProc( HWND window, UINT message, WPARAM wParam, LPARAM lParam );

class RecordingTarget : public ControlWindowTarget
{
public:
    void ActivateInPlace() override { ++mActivations; }
    s32 ForwardMessage( const WindowMessage& message ) override
    {
        mForwarded.push_back( message );
        return mGameAnswer;
    }
    bool IsLoaderLoaded() override { return mLoaded; }
    bool CheckDownload() override
    {
        ++mChecks;
        return mDownloadReady;
    }
    void StartLoader() override { ++mStarts; }
    void Tick() override { ++mTicks; }
    void GetPageURL( wchar_t* buffer, u32 size ) override
    {
        ++mPageURLs;
        mURLBuffer = buffer;
        mURLSize = size;
    }
    void CallPageScript( const wchar_t* name, ScriptCallArgs* args ) override
    {
        ++mScriptCalls;
        mScriptName = name;
        mScriptArgs = args;
    }
    LRESULT CallPreviousWindowProc( HWND window, u32 message, WPARAM wParam, LPARAM lParam ) override
    {
        return PassToPreviousWindowProc( window, &TargetWindowProc, reinterpret_cast<LONG_PTR>( this ), mOldWndProc,
                                         mOldUserData, message, wParam, lParam );
    }

    s32 mGameAnswer = 0;
    bool mLoaded = false;
    bool mDownloadReady = false;
    int mActivations = 0;
    int mChecks = 0;
    int mStarts = 0;
    int mTicks = 0;
    int mPageURLs = 0;
    wchar_t* mURLBuffer = _null;
    u32 mURLSize = 0;
    int mScriptCalls = 0;
    const wchar_t* mScriptName = _null;
    ScriptCallArgs* mScriptArgs = _null;
    std::vector<WindowMessage> mForwarded;
    LONG_PTR mOldWndProc = 0;
    LONG_PTR mOldUserData = 0;
};

// The control's own procedure stand-in: finds the target in the user data.
LRESULT CALLBACK TargetWindowProc( HWND window, UINT message, WPARAM wParam, LPARAM lParam )
{
    auto* target = reinterpret_cast<RecordingTarget*>( GetWindowLongPtrW( window, GWLP_USERDATA ) );
    if( target == _null )
        return DefWindowProcW( window, message, wParam, lParam );
    return HandleControlMessage( *target, window, message, wParam, lParam );
}

enum class Parent
{
    kFullScreen,
    kLookAlike, // "zentuviaFullScreen": the same name for the platform, not for the rule
    kOther,
    kNone,
};

HINSTANCE OwnModule()
{
    return GetModuleHandleW( _null );
}

// Class names are looked up ignoring case, so the look-alike is registered
// under another module's handle to exist beside the real one.
HINSTANCE LookAlikeModule()
{
    return GetModuleHandleW( L"kernel32.dll" );
}

void RegisterClasses()
{
    static bool registered = false;
    if( registered )
        return;
    registered = true;
    struct ClassEntry
    {
        const wchar_t* name;
        HINSTANCE module;
        WNDPROC procedure;
    };
    const ClassEntry entries[] = {
        { kFullScreenClassName, OwnModule(), &DefWindowProcW },
        { L"zentuviaFullScreen", LookAlikeModule(), &DefWindowProcW },
        { L"ControlMessagesOtherParent", OwnModule(), &DefWindowProcW },
        { L"ControlMessagesControl", OwnModule(), &PreviousWindowProc },
    };
    for( const ClassEntry& entry : entries )
    {
        WNDCLASSW windowClass = {};
        windowClass.lpfnWndProc = entry.procedure;
        windowClass.hInstance = entry.module;
        windowClass.lpszClassName = entry.name;
        ASSERT_NE( RegisterClassW( &windowClass ), 0 ) << "class registered";
    }
}

class ControlMessagesTest : public ::testing::Test
{
protected:
    void SetUp() override { RegisterClasses(); }

    void TearDown() override { DestroyWindows(); }

    // Gives the window back its previous procedure and destroys it with its
    // parent; a fresh target and records follow.
    void DestroyWindows()
    {
        if( mWindow != _null )
        {
            SetWindowLongPtrW( mWindow, GWLP_WNDPROC, mTarget.mOldWndProc );
            SetWindowLongPtrW( mWindow, GWLP_USERDATA, 0 );
            DestroyWindow( mWindow );
            mWindow = _null;
        }
        if( mParent != _null )
        {
            DestroyWindow( mParent );
            mParent = _null;
        }
        mTarget = RecordingTarget();
        sPrevious.clear();
        sSecondPrevious.clear();
    }

    // The control's window, subclassed by the target, under a parent of the
    // given kind; windows of an earlier call go first.
    void MakeWindows( Parent parent )
    {
        DestroyWindows();
        struct ParentClass
        {
            const wchar_t* name;
            HINSTANCE module;
        };
        if( parent != Parent::kNone )
        {
            ParentClass parentClass = parent == Parent::kFullScreen ? ParentClass{ kFullScreenClassName, OwnModule() }
                                      : parent == Parent::kLookAlike
                                          ? ParentClass{ L"zentuviaFullScreen", LookAlikeModule() }
                                          : ParentClass{ L"ControlMessagesOtherParent", OwnModule() };
            mParent = CreateWindowExW( 0, parentClass.name, L"page", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, _null, _null,
                                       parentClass.module, _null );
            ASSERT_NE( mParent, _null );
        }
        mWindow = CreateWindowExW( 0, L"ControlMessagesControl", L"control", mParent != _null ? WS_CHILD : 0, 0, 0, 200,
                                   100, mParent, _null, OwnModule(), _null );
        ASSERT_NE( mWindow, _null );
        SetWindowLongPtrW( mWindow, GWLP_USERDATA, kPreviousUserData );
        SubclassWindow( mWindow, &TargetWindowProc, reinterpret_cast<LONG_PTR>( &mTarget ), mTarget.mOldWndProc,
                        mTarget.mOldUserData );
        sPrevious.clear();
    }

    HWND mParent = _null;
    HWND mWindow = _null;
    RecordingTarget mTarget;
};

TEST_F( ControlMessagesTest, SubclassingKeepsWhatWasInPlace )
{
    MakeWindows( Parent::kOther );
    EXPECT_EQ( mTarget.mOldWndProc, reinterpret_cast<LONG_PTR>( &PreviousWindowProc ) );
    EXPECT_EQ( mTarget.mOldUserData, kPreviousUserData );
    EXPECT_EQ( GetWindowLongPtrW( mWindow, GWLP_WNDPROC ), reinterpret_cast<LONG_PTR>( &TargetWindowProc ) );
    EXPECT_EQ( GetWindowLongPtrW( mWindow, GWLP_USERDATA ), reinterpret_cast<LONG_PTR>( &mTarget ) );
}

// What a case's target answers: the game's answer to a forwarded message,
// whether a loader is loaded and whether a finished download is ready.
enum class Loader
{
    kNone,
    kLoaded,
};
enum class Download
{
    kNotReady,
    kReady,
};

// The calls a message makes on the target, none unless named.
struct Calls
{
    int mTicks = 0;
    int mChecks = 0;
    int mStarts = 0;
    int mActivations = 0;
    int mPageURLs = 0;
    int mScriptCalls = 0;

    Calls& Ticks( int n ) { return Set( mTicks, n ); }
    Calls& Checks( int n ) { return Set( mChecks, n ); }
    Calls& Starts( int n ) { return Set( mStarts, n ); }
    Calls& Activations( int n ) { return Set( mActivations, n ); }
    Calls& PageURLs( int n ) { return Set( mPageURLs, n ); }
    Calls& ScriptCalls( int n ) { return Set( mScriptCalls, n ); }

private:
    Calls& Set( int& field, int n )
    {
        field = n;
        return *this;
    }
};

TEST_F( ControlMessagesTest, EveryRowOfTheTable )
{
    static WINDOWPOS position = {};
    static wchar_t urlBuffer[8];
    const LPARAM positionParam = reinterpret_cast<LPARAM>( &position );
    const WPARAM urlParam = reinterpret_cast<WPARAM>( urlBuffer );
    const WPARAM nameParam = reinterpret_cast<WPARAM>( L"pageFunction" );
    const LPARAM sizeInHighBitsOnly = static_cast<LPARAM>( 0x100000000LL );
    struct Sent
    {
        u32 mMessage;
        WPARAM mWParam;
        LPARAM mLParam;
    };
    struct Target
    {
        s32 mGameAnswer;
        Loader mLoader;
        Download mDownload;
    };
    // The window procedure's answer, and how many times the message reached
    // the game and the previous window procedure.
    struct Route
    {
        LRESULT mAnswer;
        size_t mToGame;
        size_t mToPrevious;
    };
    struct Case
    {
        const char* mWhat;
        Parent mParent;
        Sent mSent;
        Target mTarget;
        Route mRoute;
        Calls mCalls;
    };
    const Loader kLoaded = Loader::kLoaded;
    const Loader kNoLoader = Loader::kNone;
    const Download kReady = Download::kReady;
    const Download kNotReady = Download::kNotReady;
    // clang-format off
    const Case cases[] = {
        //  what                                parent               sent: message, wParam, lParam                     target: game answer, loader, download  route: answer, to game, to previous
        { "set focus",                          Parent::kOther,      { WM_SETFOCUS, 0, 0 },                           { 1, kNoLoader, kNotReady }, { 0, 0, 0 },               Calls() },
        { "paint",                              Parent::kOther,      { WM_PAINT, 0, 0 },                              { 1, kNoLoader, kNotReady }, { 0, 0, 0 },               Calls().Ticks( 1 ) },
        { "erase background",                   Parent::kOther,      { WM_ERASEBKGND, 0, 0 },                         { 1, kNoLoader, kNotReady }, { 1, 0, 0 },               Calls() },
        { "mouse activate, game declines",      Parent::kOther,      { WM_MOUSEACTIVATE, 0, 0 },                      { 0, kNoLoader, kNotReady }, { 0, 1, 0 },               Calls().Activations( 1 ) },
        { "mouse activate, game takes it",      Parent::kOther,      { WM_MOUSEACTIVATE, 0, 0 },                      { 4, kNoLoader, kNotReady }, { 1, 1, 0 },               Calls().Activations( 1 ) },
        { "position changed, game running",     Parent::kOther,      { WM_WINDOWPOSCHANGED, 0, positionParam },       { 1, kLoaded, kNotReady },   { 0, 0, 0 },               Calls() },
        { "non-client paint",                   Parent::kOther,      { WM_NCPAINT, 1, 0 },                            { 1, kNoLoader, kNotReady }, { 0, 0, 0 },               Calls().Ticks( 1 ) },
        { "timer 1, download ready",            Parent::kOther,      { WM_TIMER, 1, 0 },                              { 0, kNoLoader, kReady },    { 0, 0, 0 },               Calls().Ticks( 1 ).Checks( 1 ).Starts( 1 ) },
        { "timer 7, download ready",            Parent::kOther,      { WM_TIMER, 7, 0 },                              { 0, kNoLoader, kReady },    { 0, 0, 0 },               Calls().Ticks( 1 ).Checks( 1 ).Starts( 1 ) },
        { "timer, download not ready",          Parent::kOther,      { WM_TIMER, 1, 0 },                              { 0, kNoLoader, kNotReady }, { 0, 0, 0 },               Calls().Ticks( 1 ).Checks( 1 ) },
        { "timer, loader loaded",               Parent::kOther,      { WM_TIMER, 1, 0 },                              { 0, kLoaded, kReady },      { 0, 0, 0 },               Calls().Ticks( 1 ) },
        { "left button, game declines",         Parent::kOther,      { WM_LBUTTONDOWN, 0, 0 },                        { 0, kNoLoader, kNotReady }, { 0, 1, 0 },               Calls() },
        { "right button, game takes it",        Parent::kOther,      { WM_RBUTTONDOWN, 0, 0 },                        { 2, kNoLoader, kNotReady }, { 1, 1, 0 },               Calls() },
        { "middle button, game declines",       Parent::kOther,      { WM_MBUTTONDOWN, 0, 0 },                        { 0, kNoLoader, kNotReady }, { 0, 1, 0 },               Calls() },
        { "page URL",                           Parent::kOther,      { WM_PLUGIN_GETPAGEURL, urlParam, 8 },           { 1, kNoLoader, kNotReady }, { 0, 0, 0 },               Calls().PageURLs( 1 ) },
        { "page URL, size only in high bits",   Parent::kOther,      { WM_PLUGIN_GETPAGEURL, urlParam, sizeInHighBitsOnly }, { 1, kNoLoader, kNotReady }, { 0, 0, 0 },        Calls() },
        { "page URL, no buffer",                Parent::kOther,      { WM_PLUGIN_GETPAGEURL, 0, 8 },                  { 1, kNoLoader, kNotReady }, { 0, 0, 0 },               Calls() },
        { "call script without arguments",      Parent::kOther,      { WM_PLUGIN_CALLSCRIPT, nameParam, 0 },          { 1, kNoLoader, kNotReady }, { 0, 0, 0 },               Calls().ScriptCalls( 1 ) },
        { "call script without a name",         Parent::kOther,      { WM_PLUGIN_CALLSCRIPT, 0, 0 },                  { 1, kNoLoader, kNotReady }, { 0, 0, 0 },               Calls() },
        { "backspace, full-screen parent",      Parent::kFullScreen, { WM_KEYDOWN, VK_BACK, 0 },                      { 0, kNoLoader, kNotReady }, { kPreviousAnswer, 1, 1 }, Calls() },
        { "tab, full-screen parent, taken",     Parent::kFullScreen, { WM_CHAR, VK_TAB, 0 },                          { 3, kNoLoader, kNotReady }, { 1, 1, 0 },               Calls() },
        { "backspace, look-alike parent",       Parent::kLookAlike,  { WM_KEYUP, VK_BACK, 0 },                        { 3, kNoLoader, kNotReady }, { 0, 0, 0 },               Calls() },
        { "tab, other parent",                  Parent::kOther,      { WM_KEYDOWN, VK_TAB, 0 },                       { 3, kNoLoader, kNotReady }, { 0, 0, 0 },               Calls() },
        { "backspace, no parent",               Parent::kNone,       { WM_CHAR, VK_BACK, 0 },                         { 3, kNoLoader, kNotReady }, { 0, 0, 0 },               Calls() },
        { "other key, other parent",            Parent::kOther,      { WM_KEYDOWN, 'A', 0 },                          { 0, kNoLoader, kNotReady }, { kPreviousAnswer, 1, 1 }, Calls() },
        { "other message, game declines",       Parent::kOther,      { WM_APP + 1, 5, 6 },                            { 0, kNoLoader, kNotReady }, { kPreviousAnswer, 1, 1 }, Calls() },
        { "other message, game takes it",       Parent::kOther,      { WM_APP + 1, 5, 6 },                            { 9, kNoLoader, kNotReady }, { 1, 1, 0 },               Calls() },
    };
    // clang-format on
    for( const Case& c : cases )
    {
        SCOPED_TRACE( c.mWhat );
        MakeWindows( c.mParent );
        mTarget.mGameAnswer = c.mTarget.mGameAnswer;
        mTarget.mLoaded = c.mTarget.mLoader == Loader::kLoaded;
        mTarget.mDownloadReady = c.mTarget.mDownload == Download::kReady;
        const Sent& sent = c.mSent;
        EXPECT_EQ( SendMessageW( mWindow, sent.mMessage, sent.mWParam, sent.mLParam ), c.mRoute.mAnswer );
        // Focus changes on the way send messages of their own; only the one
        // sent here is looked at.
        std::vector<WindowMessage> forwarded;
        for( const WindowMessage& message : mTarget.mForwarded )
            if( message.message == sent.mMessage )
                forwarded.push_back( message );
        std::vector<Received> previous;
        for( const Received& received : sPrevious )
            if( received.message == sent.mMessage )
                previous.push_back( received );
        ASSERT_EQ( forwarded.size(), c.mRoute.mToGame );
        if( c.mRoute.mToGame == 1 )
        {
            EXPECT_EQ( forwarded[0].wParam, sent.mWParam );
            EXPECT_EQ( forwarded[0].lParam, sent.mLParam );
        }
        ASSERT_EQ( previous.size(), c.mRoute.mToPrevious );
        if( c.mRoute.mToPrevious == 1 )
        {
            EXPECT_EQ( previous[0].wParam, sent.mWParam );
            EXPECT_EQ( previous[0].lParam, sent.mLParam );
            EXPECT_EQ( previous[0].userData, kPreviousUserData ) << "the previous procedure sees its own user data";
        }
        EXPECT_EQ( mTarget.mTicks, c.mCalls.mTicks );
        EXPECT_EQ( mTarget.mChecks, c.mCalls.mChecks );
        EXPECT_EQ( mTarget.mStarts, c.mCalls.mStarts );
        EXPECT_EQ( mTarget.mActivations, c.mCalls.mActivations );
        EXPECT_EQ( mTarget.mPageURLs, c.mCalls.mPageURLs );
        EXPECT_EQ( mTarget.mScriptCalls, c.mCalls.mScriptCalls );
        if( c.mCalls.mPageURLs == 1 )
        {
            EXPECT_EQ( mTarget.mURLBuffer, urlBuffer );
            EXPECT_EQ( mTarget.mURLSize, 8u );
        }
        if( c.mCalls.mScriptCalls == 1 )
        {
            EXPECT_STREQ( mTarget.mScriptName, L"pageFunction" );
            EXPECT_EQ( mTarget.mScriptArgs, _null );
        }
        EXPECT_EQ( GetWindowLongPtrW( mWindow, GWLP_USERDATA ), reinterpret_cast<LONG_PTR>( &mTarget ) );
        EXPECT_EQ( GetWindowLongPtrW( mWindow, GWLP_WNDPROC ), reinterpret_cast<LONG_PTR>( &TargetWindowProc ) );
    }
}

TEST_F( ControlMessagesTest, ScriptCallCarriesItsBlock )
{
    MakeWindows( Parent::kOther );
    ScriptCallArgs args;
    args.mArguments.Add( ValueNode( L"x" ) );
    SendMessageW( mWindow, WM_PLUGIN_CALLSCRIPT, reinterpret_cast<WPARAM>( L"f" ), reinterpret_cast<LPARAM>( &args ) );
    EXPECT_EQ( mTarget.mScriptArgs, &args );
}

TEST_F( ControlMessagesTest, ChangesThePreviousProcedureMakesDuringAPassAreKept )
{
    MakeWindows( Parent::kOther );
    EXPECT_EQ( SendMessageW( mWindow, kChangeYourselfMessage, 0, 0 ), kPreviousAnswer );
    EXPECT_EQ( mTarget.mOldUserData, 0xABC );
    EXPECT_EQ( mTarget.mOldWndProc, reinterpret_cast<LONG_PTR>( &SecondPreviousWindowProc ) );
    EXPECT_EQ( GetWindowLongPtrW( mWindow, GWLP_USERDATA ), reinterpret_cast<LONG_PTR>( &mTarget ) );
    EXPECT_EQ( GetWindowLongPtrW( mWindow, GWLP_WNDPROC ), reinterpret_cast<LONG_PTR>( &TargetWindowProc ) );

    // The next pass goes to the new previous procedure with its new user data.
    SendMessageW( mWindow, WM_APP + 2, 0, 0 );
    ASSERT_EQ( sSecondPrevious.size(), 1u );
    EXPECT_EQ( sSecondPrevious[0].message, static_cast<u32>( WM_APP + 2 ) );
    EXPECT_EQ( sSecondPrevious[0].userData, 0xABC );
    EXPECT_EQ( sPrevious.size(), 1u );
}

TEST_F( ControlMessagesTest, WithoutAPreviousProcedureTheDefaultAnswers )
{
    MakeWindows( Parent::kOther );
    mTarget.mOldWndProc = 0;
    EXPECT_EQ( SendMessageW( mWindow, WM_APP + 3, 0, 0 ), 0 );
    EXPECT_TRUE( sPrevious.empty() );
    // Put it back for the tear-down.
    mTarget.mOldWndProc = reinterpret_cast<LONG_PTR>( &PreviousWindowProc );
}

TEST_F( ControlMessagesTest, TopAncestorFollowsParents )
{
    MakeWindows( Parent::kOther );
    HWND grandChild = CreateWindowExW( 0, L"ControlMessagesOtherParent", L"inner", WS_CHILD, 0, 0, 10, 10, mWindow,
                                       _null, OwnModule(), _null );
    ASSERT_NE( grandChild, _null );
    EXPECT_EQ( GetTopAncestor( grandChild ), mParent );
    EXPECT_EQ( GetTopAncestor( mWindow ), mParent );
    EXPECT_EQ( GetTopAncestor( mParent ), mParent );
    DestroyWindow( grandChild );
}

TEST_F( ControlMessagesTest, OnlyBackspaceAndTabKeysAreTheSpecialOnes )
{
    struct Case
    {
        u32 message;
        WPARAM wParam;
        bool expected;
    };
    const Case cases[] = {
        { WM_KEYDOWN, VK_BACK, true },    { WM_KEYUP, VK_TAB, true },       { WM_CHAR, VK_BACK, true },
        { WM_KEYDOWN, 'A', false },       { WM_SYSKEYDOWN, VK_TAB, false }, { WM_DEADCHAR, VK_BACK, false },
        { WM_KEYDOWN, VK_RETURN, false },
    };
    for( const Case& c : cases )
        EXPECT_EQ( IsBackspaceOrTab( c.message, c.wParam ), c.expected ) << c.message << " " << c.wParam;
}
} // namespace

#include "../Common/WaitUntil.h"
#include "LauncherCommandLine.h"
#include "LoaderStartFixture.h"

#include <gtest/gtest.h>
#include <shellapi.h>

#include <string>
#include <vector>

namespace
{
using plugintest::LoaderStartFixture;

// The arguments as the platform's own parser splits the command line.
std::vector<std::wstring> Split( const std::wstring& commandLine )
{
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW( commandLine.c_str(), &count );
    std::vector<std::wstring> split;
    if( arguments == _null )
        return split;
    for( int i = 0; i < count; ++i )
        split.push_back( arguments[i] );
    LocalFree( arguments );
    return split;
}

// The text as a process started through the ANSI code page receives it.
std::wstring ThroughAnsi( const std::wstring& text )
{
    char ansi[4096] = {};
    wchar_t wide[4096] = {};
    WideCharToMultiByte( CP_ACP, 0, text.c_str(), -1, ansi, sizeof( ansi ), _null, _null );
    MultiByteToWideChar( CP_ACP, 0, ansi, -1, wide, 4096 );
    return wide;
}

// Texts that a page or a path might hold, each of which must come back as
// exactly one argument.
const wchar_t* const kHardTexts[] = {
    L"plain",
    L"with blanks  and\ttab",
    L"quote \" inside",
    L"\"",
    L"\"\"",
    L"trailing backslash\\",
    L"trailing backslashes\\\\\\",
    L"backslash before quote\\\"",
    L"two before quote\\\\\"x",
    L"\\\\server\\share\\",
    L"a\\\\b\\c",
    L"\" \" \"",
    L"end quote\"",
    L"caf\u00e9",
    L"line\nbreak",
    L"",
};

TEST( QuoteArgument, PlatformParserReadsEachTextBackAsOneArgument )
{
    for( const wchar_t* text : kHardTexts )
    {
        SCOPED_TRACE( plugintest::Utf8( text ) );
        const String quoted = QuoteArgument( text );
        const std::vector<std::wstring> split = Split( std::wstring( L"x.exe " ) + quoted.Str() + L" next" );
        ASSERT_EQ( split.size(), 3u ) << plugintest::Utf8( quoted.Str() );
        EXPECT_EQ( split[1], text );
        EXPECT_EQ( split[2], L"next" );
    }
}

TEST( QuoteArgument, DoublesOnlyBackslashesBeforeAQuote )
{
    struct Case
    {
        const wchar_t* mText;
        const wchar_t* mQuoted;
    };
    const Case cases[] = {
        { L"a b", L"\"a b\"" },           { L"a\\b", L"\"a\\b\"" }, { L"a\"b", L"\"a\\\"b\"" },
        { L"a\\\"b", L"\"a\\\\\\\"b\"" }, { L"a\\", L"\"a\\\\\"" }, { L"", L"\"\"" },
    };
    for( const Case& c : cases )
        EXPECT_EQ( std::wstring( QuoteArgument( c.mText ).Str() ), c.mQuoted ) << plugintest::Utf8( c.mText );
}

TEST( BuildLauncherCommandLine, PartsAndWindowNumber )
{
    struct Case
    {
        const wchar_t* mGameFile;
        UINT_PTR mWindow;
        const wchar_t* mExeParam;
        std::vector<std::wstring> mArguments;
    };
    const Case cases[] = {
        { L"C:\\g h\\x.exe", 0x10010, L"", { L"C:\\a b\\l.exe", L"C:\\g h\\x.exe", L"65552" } },
        { L"C:\\g h\\x.exe",
          0x0000123480000001ull,
          L"p q",
          { L"C:\\a b\\l.exe", L"C:\\g h\\x.exe", L"-2147483647", L"p q" } },
        { L"C:\\g h\\x.exe", 0xFFFFFFFFull, L"\"", { L"C:\\a b\\l.exe", L"C:\\g h\\x.exe", L"-1", L"\"" } },
        // a game path as text: quotes, backslashes before quotes, trailing backslashes
        { L"C:\\a \"b\"\\", 7, L"x", { L"C:\\a b\\l.exe", L"C:\\a \"b\"\\", L"7", L"x" } },
        { L"C:\\q\\\"\\\\", 7, L"", { L"C:\\a b\\l.exe", L"C:\\q\\\"\\\\", L"7" } },
        { L"", 7, L"", { L"C:\\a b\\l.exe", L"", L"7" } },
    };
    for( const Case& c : cases )
    {
        const String line = BuildLauncherCommandLine( L"C:\\a b\\l.exe", c.mGameFile,
                                                      reinterpret_cast<HWND>( c.mWindow ), c.mExeParam );
        EXPECT_EQ( Split( line.Str() ), c.mArguments ) << plugintest::Utf8( line.Str() );
    }
    EXPECT_EQ( std::wstring( BuildLauncherCommandLine( L"C:\\l.exe", L"C:\\x.exe", _null, L"" ).Str() ),
               L"\"C:\\l.exe\" \"C:\\x.exe\" 0" );
}

// The real launcher, started by the host, reports what it received.
class LauncherStartTest : public LoaderStartFixture
{
protected:
    void SetUp() override
    {
        LoaderStartFixture::SetUp();
        sAppData = Path( L"app data" );
        ASSERT_TRUE( CreateDirectoryW( sAppData.c_str(), _null ) );
        ASSERT_TRUE( CreateDirectoryW( ( sAppData + L"\\Zentu" ).c_str(), _null ) );
        mLauncher = sAppData + L"\\Zentu\\varidozodizuzodo.exe";
        ASSERT_TRUE( CopyFileW( fixtures::BuildPath( "sample_launcher.exe" ).c_str(), mLauncher.c_str(), FALSE ) );
        mLauncherLog = Path( L"launcher.log" );
        SetEnvironmentVariableW( L"ZENTU_SAMPLE_LAUNCHER_LOG", mLauncherLog.c_str() );
        mHost.mUseLauncher = 1;
    }

    void TearDown() override
    {
        SetEnvironmentVariableW( L"ZENTU_SAMPLE_LAUNCHER_LOG", _null );
        LoaderStartFixture::TearDown();
    }

    static String AppData() { return String( sAppData.c_str() ); }

    // The arguments the launcher wrote, once it has written them (it renames
    // its finished file into place).
    std::vector<std::wstring> LauncherArguments()
    {
        EXPECT_TRUE( WaitUntil( [this] { return filetest::Exists( mLauncherLog ); } ) );
        std::vector<unsigned char> bytes = filetest::ReadBytes( mLauncherLog );
        std::vector<std::wstring> arguments( 1 );
        for( size_t i = 0; i + 1 < bytes.size(); i += 2 )
        {
            const wchar_t unit = static_cast<wchar_t>( bytes[i] | ( bytes[i + 1] << 8 ) );
            if( unit == 0 )
                arguments.emplace_back();
            else
                arguments.back() += unit;
        }
        arguments.pop_back();
        DeleteFileW( mLauncherLog.c_str() );
        return arguments;
    }

    static inline std::wstring sAppData;
    ScopedLocalAppDataDirectory mAppData{ &AppData };
    std::wstring mLauncher;
    std::wstring mLauncherLog;
};

TEST_F( LauncherStartTest, LauncherGetsTheGameFileWindowAndExeParamAsSeparateArguments )
{
    struct Case
    {
        const wchar_t* mFileName;
        const wchar_t* mExeParam; // null: no "exeparam" pair
    };
    std::vector<Case> cases = {
        { L"game.exe", _null },
        { L"my game.exe", L"" },
        { L"game \u00e9 x.exe", L"--level 3" },
        { L"g.exe", L"say \"hi\"" },
        { L"g.exe", L"dir\\" },
        { L"g.exe", L"before quote\\\"after" },
        { L"g.exe", L"\\\\server\\share\\\\" },
        { L"g.exe", L"\" -x \"" },
        // a character the ANSI code page may replace by a quote
        { L"full\uff02width.exe", L"wide \uff02 quote\uff02" },
        { L"g.exe", L"trailing backslashes\\\\\\" },
        { L"g.exe", L"\"\"" },
        { L"g.exe", L"line\nbreak" },
    };

    for( const Case& c : cases )
    {
        SCOPED_TRACE( plugintest::Utf8( std::wstring( c.mFileName ) + L" / " +
                                        ( c.mExeParam != _null ? c.mExeParam : L"(no exeparam)" ) ) );
        const std::wstring game = UseLoader( "sample_loader.dll", c.mFileName );
        ScopedAcceptedDigests digests( { DigestOf( game ) } );
        mHost.mParamNames.Clear( false );
        mHost.mParamValues.Clear( false );
        mHost.AddParameter( L"param0", L"other=1" );
        if( c.mExeParam != _null )
        {
            mHost.mParamNames.Add( String( L"exeparam" ) );
            mHost.mParamValues.Add( String( c.mExeParam ) );
            mHost.AddParameter( L"param2", L"exeparam=second" );
            mHost.AddParameter( L"param3", L"EXEPARAM=upper" );
        }

        ASSERT_EQ( mHost.StartLoader( 1 ), 1 );
        EXPECT_EQ( mHost.mLoaderModule, reinterpret_cast<HMODULE>( ~static_cast<UINT_PTR>( 0 ) ) );
        EXPECT_TRUE( Calls().empty() ) << "the launcher mode loads nothing";

        std::vector<std::wstring> expected = {
            ThroughAnsi( mLauncher ),
            ThroughAnsi( game ),
            std::to_wstring( static_cast<int>( reinterpret_cast<UINT_PTR>( mWindow ) ) ),
        };
        if( c.mExeParam != _null && c.mExeParam[0] != 0 )
            expected.push_back( ThroughAnsi( c.mExeParam ) );
        EXPECT_EQ( LauncherArguments(), expected );

        mHost.UnloadLoader();
        EXPECT_EQ( mHost.mLoaderModule, _null );
    }
}

// The hand-over to the game stops at an empty name; the search for
// "exeparam" does not.
TEST_F( LauncherStartTest, ExeParamIsFoundBehindAnEmptyName )
{
    const std::wstring game = UseLoader( "sample_loader.dll", L"game.exe" );
    ScopedAcceptedDigests digests( { DigestOf( game ) } );
    mHost.AddParameter( L"param0", L"a=1" );
    mHost.AddParameter( L"param1", L"=2" );
    mHost.AddParameter( L"param2", L"exeparam=behind" );
    ASSERT_EQ( mHost.StartLoader( 1 ), 1 );
    const std::vector<std::wstring> arguments = LauncherArguments();
    ASSERT_EQ( arguments.size(), 4u );
    EXPECT_EQ( arguments[3], L"behind" );
}

// A launcher that does not start is a failed start: nothing counts as
// started, no block list is fetched, and the loading screen shows the text
// the host holds (the file was ready, no loader is loaded).
TEST_F( LauncherStartTest, LauncherThatDoesNotStartIsAFailedStart )
{
    struct Case
    {
        const char* mName;
        std::wstring mExeParam;
        bool mRemoveLauncher;
    };
    const Case cases[] = {
        { "a command line too long for the platform", std::wstring( 2000, L'x' ), false },
        { "no launcher program", L"", true },
    };
    for( const Case& c : cases )
    {
        SCOPED_TRACE( c.mName );
        const std::wstring game = UseLoader( "sample_loader.dll", L"game.exe" );
        ScopedAcceptedDigests digests( { DigestOf( game ) } );
        mHost.mParamNames.Clear( false );
        mHost.mParamValues.Clear( false );
        mHost.AddParameter( L"param0", ( L"exeparam=" + c.mExeParam ).c_str() );
        if( c.mRemoveLauncher )
            ASSERT_TRUE( DeleteFileW( mLauncher.c_str() ) );
        mHost.mMessage = L"preset";

        EXPECT_EQ( mHost.StartLoader( 1 ), 0 );
        EXPECT_EQ( mHost.mLoaderModule, _null );
        EXPECT_EQ( mHost.mDownloadThread, _null ) << "no block list for a failed start";
        EXPECT_EQ( std::wstring( mHost.mMessage.Str() ), L"preset" );
    }
}

TEST_F( LauncherStartTest, LauncherStartSetsNoMarkerAndUnloadOnlyForgetsIt )
{
    const std::wstring game = UseLoader( "sample_loader.dll", L"game.exe" );
    ScopedAcceptedDigests digests( { DigestOf( game ) } );
    ASSERT_EQ( mHost.StartLoader( 1 ), 1 );
    EXPECT_NE( mHost.mDownloadThread, _null ) << "the block list is fetched in launcher mode too";
    EXPECT_EQ( mHost.mCreateFunc, _null );
    EXPECT_EQ( LauncherArguments().size(), 3u );

    mHost.UnloadLoader();
    EXPECT_EQ( mHost.mLoaderModule, _null );
    mHost.UnloadLoader();
    EXPECT_EQ( mHost.mLoaderModule, _null );
    EXPECT_TRUE( Calls().empty() );
}

TEST_F( LauncherStartTest, RefusedGameFileStartsNoLauncher )
{
    UseLoader( "sample_loader.dll", L"game.exe" );
    ScopedAcceptedDigests digests( {} );
    EXPECT_EQ( mHost.StartLoader( 1 ), 0 );
    EXPECT_EQ( std::wstring( mHost.mMessage.Str() ), L"Invalid loader, contact help@test.example" );
    EXPECT_EQ( mHost.mLoaderModule, _null );
    EXPECT_EQ( mHost.mDownloadThread, _null );
}

} // namespace

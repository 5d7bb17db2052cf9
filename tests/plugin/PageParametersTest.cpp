#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "InstallFixture.h"
#include "LoaderHost.h"
#include "PageParameters.h"

namespace
{
const wchar_t* const kSimplified = L"\u76EE\u524D\u5DF2\u6709\u6E38\u620F\u8FD0\u884C\u5728\u6D4F\u89C8\u5668\u4E2D"
                                   L"\uFF0C\u8BF7\u5173\u95ED\u7136\u540E\u5237\u65B0\u91CD\u8BD5\u3002";
const wchar_t* const kEnglish = L"Another zentu game is already running. Please close it and refresh.";

int sLauncherAsked = 0;
bool LauncherPresent()
{
    ++sLauncherAsked;
    return true;
}
bool LauncherMissing()
{
    ++sLauncherAsked;
    return false;
}
} // namespace

TEST( PageParametersTest, AlreadyRunningMessageByLanguage )
{
    struct Case
    {
        s32 code;
        const wchar_t* start; // the text begins with this
    };
    const Case cases[] = {
        { 2, kSimplified },
        { 6, kSimplified },
        { 3, L"\u76EE\u524D\u5DF2\u6709\u904A\u6232" },
        { 4, L"\u305F\u3060\u3044\u307E" },
        { 5, L"\uAC8C\uC784\uC774" },
        { 7, L"Jogo aberto em pagina,vamor fechar e tentar novamente" },
        { 8, L"\u0E1B\u0E31\u0E08\u0E08\u0E38\u0E1A\u0E31\u0E19" },
        { 10, L"Hi\u1EC7n t\u1EA1i" },
        { 0, kEnglish },
        { 1, kEnglish },
        { 9, kEnglish },
        { 11, kEnglish },
        { -1, kEnglish },
    };
    for( const Case& c : cases )
    {
        std::wstring text = GetAlreadyRunningMessage( c.code );
        EXPECT_EQ( text.compare( 0, wcslen( c.start ), c.start ), 0 ) << c.code;
    }
    EXPECT_STREQ( GetAlreadyRunningMessage( 6 ), kSimplified );
    EXPECT_STREQ( GetAlreadyRunningMessage( 9 ), kEnglish );
}

TEST( PageParametersTest, LauncherPathAndMode )
{
    EXPECT_STREQ( GetLauncherPath( L"C:\\Users\\u\\AppData\\Local" ).Str(),
                  L"C:\\Users\\u\\AppData\\Local\\Zentu\\varidozodizuzodo.exe" );

    sLauncherAsked = 0;
    EXPECT_FALSE( ChooseLauncherMode( L"", &LauncherPresent ) );
    EXPECT_EQ( sLauncherAsked, 0 ) << "the launcher is looked for only with an executable's URL";
    EXPECT_TRUE( ChooseLauncherMode( L"http://h/game.exe", &LauncherPresent ) );
    EXPECT_FALSE( ChooseLauncherMode( L"http://h/game.exe", &LauncherMissing ) );
}

TEST( PageParametersTest, AppWinsOverGame )
{
    struct Case
    {
        const wchar_t* app;
        const wchar_t* game;
        const wchar_t* chosen;
    };
    const Case cases[] = {
        { L"a", L"g", L"a" },
        { L"", L"g", L"g" },
        { L"a", L"", L"a" },
        { L"", L"", L"" },
    };
    for( const Case& c : cases )
    {
        PageParameters parameters;
        parameters.mApp = c.app;
        parameters.mGame = c.game;
        EXPECT_STREQ( ChooseGameName( parameters ).Str(), c.chosen ) << c.app << "/" << c.game;
    }
}

class PageParametersHostTest : public plugintest::InstallFixture
{
};

TEST_F( PageParametersHostTest, NoParametersSetOnlyAnEmptyLoader )
{
    PageParameters parameters;
    LoaderHost host;
    host.mLoaderUrl = L"old";
    ApplyPageParameters( parameters, false, host );
    EXPECT_STREQ( host.mLoaderUrl.Str(), L"" );
    EXPECT_STREQ( host.mLoaderMD5.Str(), L"" );
    EXPECT_EQ( host.mUseLauncher, 0 );
    EXPECT_EQ( host.mLoaderPath.Length(), 0u ) << "no game: no install folder";
    EXPECT_EQ( host.mParamNames.GetLength(), 0u );
    EXPECT_EQ( sQueries, 0 );
}

TEST_F( PageParametersHostTest, ModesChooseLoaderAndExecutableName )
{
    sFreeSpace = { { L"c:", 600 * plugintest::kMB } };
    PageParameters parameters;
    parameters.mLibUrl = L"\thttp://h/lib.lod\t";
    parameters.mLibMD5 = L"libdigest";
    parameters.mExeUrl = L"http://h/game.exe";
    parameters.mExeMD5 = L"exedigest";
    parameters.mExeName = L"bin\\game.exe";
    parameters.mGame = L"tank";

    LoaderHost library;
    ApplyPageParameters( parameters, false, library );
    EXPECT_STREQ( library.mLoaderUrl.Str(), L"http://h/lib.lod" );
    EXPECT_STREQ( library.mLoaderMD5.Str(), L"libdigest" );
    EXPECT_EQ( library.mUseLauncher, 0 );
    EXPECT_EQ( std::wstring( library.mLoaderPath.Str() ), sProfile + L"\\zentu\\tank\\zentuvia-64.lod" );

    LoaderHost launcher;
    ApplyPageParameters( parameters, true, launcher );
    EXPECT_STREQ( launcher.mLoaderUrl.Str(), L"http://h/game.exe" );
    EXPECT_STREQ( launcher.mLoaderMD5.Str(), L"exedigest" );
    EXPECT_EQ( launcher.mUseLauncher, 1 );
    EXPECT_EQ( std::wstring( launcher.mLoaderPath.Str() ), sProfile + L"\\zentu\\tank\\game.exe" );
}

TEST_F( PageParametersHostTest, SizeIsPassedAsUnsignedMegabytes )
{
    struct Case
    {
        s32 size;
        bool onProfile; // c: has 600 MB, e: 10 GB
    };
    const Case cases[] = { { 512, true }, { 600, false }, { 599, true }, { -1, true }, { 0, true }, { 20000, true } };
    for( const Case& c : cases )
    {
        filetest::RemoveTree( sProfile + L"\\zentu" );
        sFreeSpace = { { L"c:", 600 * plugintest::kMB }, { L"e:", 10240 * plugintest::kMB } };
        PageParameters parameters;
        parameters.mGame = L"tank";
        parameters.mSize = c.size;
        LoaderHost host;
        ApplyPageParameters( parameters, false, host );
        std::wstring expected = c.onProfile ? sProfile + L"\\zentu\\tank" : L"e:\\zentu\\tank";
        EXPECT_EQ( RecordText( L"tank" ), expected ) << c.size;
    }
}

TEST_F( PageParametersHostTest, EmptyParamsAreSkipped )
{
    PageParameters parameters;
    parameters.mParams[2] = L"";
    parameters.mParams[5] = L"foaparam=x";
    parameters.mParams[8] = L"last";
    LoaderHost host;
    ApplyPageParameters( parameters, false, host );
    ASSERT_EQ( host.mParamNames.GetLength(), 2u );
    EXPECT_STREQ( host.mParamNames[0].Str(), L"foaparam" );
    EXPECT_STREQ( host.mParamValues[0].Str(), L"x" );
    EXPECT_STREQ( host.mParamNames[1].Str(), L"param8" );
    EXPECT_STREQ( host.mParamValues[1].Str(), L"last" );
}

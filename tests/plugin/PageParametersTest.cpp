#include "PageParameters.h"

#include "InstallFixture.h"
#include "LoaderHost.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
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

// The texts as the product's users read them, written here in their own
// scripts rather than as the escapes of the implementation.
TEST( PageParametersTest, AlreadyRunningMessageByLanguage )
{
    const wchar_t* const simplified = L"目前已有游戏运行在浏览器中，请关闭然后刷新重试。";
    const wchar_t* const english = L"Another zentu game is already running. Please close it and refresh.";
    struct Case
    {
        s32 code;
        const wchar_t* text;
    };
    const Case cases[] = {
        { 2, simplified },
        { 6, simplified },
        { 3, L"目前已有遊戲運行在瀏覽器中，請關閉然後刷新重試。" },
        { 4, L"ただいまブラウザに他のゲーム稼働中ですから、ブラウザを終了して、再度試してください。" },
        { 5, L"게임이 이미 브라우저에서 실행중입니다, 브라우저를 종료후 재시작해 주세요。" },
        { 7, L"Jogo aberto em pagina,vamor fechar e tentar novamente" },
        { 8, L"ปัจจุบันมีหน้าเว็บที่ได้เข้าสู่เกมส์แล้ว กรุณาปิดเว็บบราวเซอร์ดังกล่าวแล้วลองรีเฟรชใหม่" },
        { 10, L"Hiện tại đã có Game đang vận hành trong trình duyệt này, vui lòng đóng lại sau đó Refresh thử lại" },
        { 0, english },
        { 1, english },
        { 9, english },
        { 11, english },
        { -1, english },
    };
    for( const Case& c : cases )
        EXPECT_STREQ( GetAlreadyRunningMessage( c.code ), c.text ) << c.code;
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

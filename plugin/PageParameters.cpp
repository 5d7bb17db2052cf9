#include "PageParameters.h"

#include "Common/StringFormatter.h"
#include "LoaderHost.h"
#include "Platform/System.h"

const wchar_t* const kPageParamNames[PageParameters::kParamCount] = {
    L"param0", L"param1", L"param2", L"param3", L"param4", L"param5", L"param6", L"param7", L"param8",
};

const wchar_t* GetAlreadyRunningMessage( s32 languageCode )
{
    switch( languageCode )
    {
        case kLanguageChinesePrc:
        case kLanguageMalay:
            return L"\u76EE\u524D\u5DF2\u6709\u6E38\u620F\u8FD0\u884C\u5728\u6D4F\u89C8\u5668\u4E2D\uFF0C"
                   L"\u8BF7\u5173\u95ED\u7136\u540E\u5237\u65B0\u91CD\u8BD5\u3002";
        case kLanguageChineseOther:
            return L"\u76EE\u524D\u5DF2\u6709\u904A\u6232\u904B\u884C\u5728\u700F\u89BD\u5668\u4E2D\uFF0C"
                   L"\u8ACB\u95DC\u9589\u7136\u5F8C\u5237\u65B0\u91CD\u8A66\u3002";
        case kLanguageJapanese:
            return L"\u305F\u3060\u3044\u307E\u30D6\u30E9\u30A6\u30B6\u306B\u4ED6\u306E\u30B2\u30FC\u30E0"
                   L"\u7A3C\u50CD\u4E2D\u3067\u3059\u304B\u3089\u3001\u30D6\u30E9\u30A6\u30B6\u3092\u7D42"
                   L"\u4E86\u3057\u3066\u3001\u518D\u5EA6\u8A66\u3057\u3066\u304F\u3060\u3055\u3044\u3002";
        case kLanguageKorean:
            return L"\uAC8C\uC784\uC774 \uC774\uBBF8 \uBE0C\uB77C\uC6B0\uC800\uC5D0\uC11C \uC2E4\uD589"
                   L"\uC911\uC785\uB2C8\uB2E4, \uBE0C\uB77C\uC6B0\uC800\uB97C \uC885\uB8CC\uD6C4 "
                   L"\uC7AC\uC2DC\uC791\uD574 \uC8FC\uC138\uC694\u3002";
        case kLanguagePortuguese:
            return L"Jogo aberto em pagina,vamor fechar e tentar novamente";
        case kLanguageThai:
            return L"\u0E1B\u0E31\u0E08\u0E08\u0E38\u0E1A\u0E31\u0E19\u0E21\u0E35\u0E2B\u0E19\u0E49\u0E32"
                   L"\u0E40\u0E27\u0E47\u0E1A\u0E17\u0E35\u0E48\u0E44\u0E14\u0E49\u0E40\u0E02\u0E49\u0E32"
                   L"\u0E2A\u0E39\u0E48\u0E40\u0E01\u0E21\u0E2A\u0E4C\u0E41\u0E25\u0E49\u0E27 \u0E01\u0E23"
                   L"\u0E38\u0E13\u0E32\u0E1B\u0E34\u0E14\u0E40\u0E27\u0E47\u0E1A\u0E1A\u0E23\u0E32\u0E27"
                   L"\u0E40\u0E0B\u0E2D\u0E23\u0E4C\u0E14\u0E31\u0E07\u0E01\u0E25\u0E48\u0E32\u0E27\u0E41"
                   L"\u0E25\u0E49\u0E27\u0E25\u0E2D\u0E07\u0E23\u0E35\u0E40\u0E1F\u0E23\u0E0A\u0E43\u0E2B"
                   L"\u0E21\u0E48";
        case kLanguageVietnamese:
            return L"Hi\u1EC7n t\u1EA1i \u0111\u00E3 c\u00F3 Game \u0111ang v\u1EADn h\u00E0nh trong "
                   L"tr\u00ECnh duy\u1EC7t n\u00E0y, vui l\u00F2ng \u0111\u00F3ng l\u1EA1i sau \u0111\u00F3 "
                   L"Refresh th\u1EED l\u1EA1i";
        default: // other, English, Turkish and unknown codes
            return L"Another zentu game is already running. Please close it and refresh.";
    }
}

String GetLauncherPath( StringPtr localAppDataDirectory )
{
    return StringFormatter::FormatString( L"%ls\\Zentu\\varidozodizuzodo.exe", localAppDataDirectory.Str() );
}

bool ChooseLauncherMode( StringPtr exeUrl, bool ( *launcherInstalled )() )
{
    return exeUrl.Length() != 0 && launcherInstalled();
}

StringPtr ChooseGameName( const PageParameters& parameters )
{
    if( parameters.mApp.Length() != 0 )
        return parameters.mApp;
    return parameters.mGame;
}

void ApplyPageParameters( const PageParameters& parameters, bool launcherMode, LoaderHost& host )
{
    if( launcherMode )
        host.SetLoader( parameters.mExeUrl, parameters.mExeMD5, 1 );
    else
        host.SetLoader( parameters.mLibUrl, parameters.mLibMD5, 0 );

    StringPtr game = ChooseGameName( parameters );
    if( game.Length() != 0 )
    {
        // The library mode never reads "exename": its loader keeps the default name.
        StringPtr exeName = launcherMode ? StringPtr( parameters.mExeName ) : StringPtr();
        host.SetGame( game, static_cast<u32>( parameters.mSize ), 0, exeName );
    }

    for( u32 i = 0; i < PageParameters::kParamCount; ++i )
        if( parameters.mParams[i].Length() != 0 )
            host.AddParameter( kPageParamNames[i], parameters.mParams[i] );
}

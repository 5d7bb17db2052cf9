#pragma once

#include "Common/String.h"
#include "Common/StringPtr.h"
#include "Common/Types.h"

class LoaderHost;

// The parameters a page gives the control, as its property exchange reads
// them: texts default to empty, "size" to 512 (megabytes). The rules that
// turn them into the host's settings live here as plain functions, apart
// from the framework's exchange. Window thread only.
struct PageParameters
{
    static constexpr u32 kParamCount = 9;
    static constexpr s32 kDefaultSize = 512;

    String mLibUrl;
    String mLibMD5;
    String mExeUrl;
    String mExeMD5;
    String mExeName; // read only in the launcher mode
    String mGame;
    String mApp;
    s32 mSize = kDefaultSize;
    String mParams[kParamCount];
};

// The names "param0" to "param8", by index.
extern const wchar_t* const kPageParamNames[PageParameters::kParamCount];

// The text that tells the user another game already runs in the browser, for
// a LanguageCode (GetSystemLanguage); English for a code without a text of
// its own. The text is static.
const wchar_t* GetAlreadyRunningMessage( s32 languageCode );

// Where the launcher program lies below the local application-data folder.
String GetLauncherPath( StringPtr localAppDataDirectory );

// The launcher mode needs a game executable's URL and an installed launcher;
// launcherInstalled is asked only when the URL is given.
bool ChooseLauncherMode( StringPtr exeUrl, bool ( *launcherInstalled )() );

// The game name that chooses the install folder: "app" wins over "game"; empty
// when the page gives neither.
StringPtr ChooseGameName( const PageParameters& parameters );

// Hands the parameters to the host: the loader (the executable in launcher
// mode, the library otherwise), then the install folder when a game name is
// given (the size taken as unsigned megabytes, the current directory not
// kept), then each non-empty "paramN" in order.
void ApplyPageParameters( const PageParameters& parameters, bool launcherMode, LoaderHost& host );

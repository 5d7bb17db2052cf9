#pragma once

#include "Common/String.h"
#include "Common/StringPtr.h"
#include "Common/Types.h"
#include "Platform/Windows.h"

// Thin operating-system wrappers: windows and window timers, the interface
// language, libraries, environment variables, sleeping, special folders,
// starting a process and the script-call message.
//
// Failure: every wrapper reports failure through its result (false, null, 0
// or ""); none logs.
//
// Thread: no locks and no state of their own. The window functions belong on
// the thread that owns the window. The environment and the current directory
// are process-wide, so SetEnvironment affects every thread.

// Two signed coordinates, x then y. Nothing reads one yet.
struct Point
{
    Point( s32 x, s32 y ) : mX( x ), mY( y ) {}

    s32 mX;
    s32 mY;
};

extern const Point kPointZero;
extern const Point kPointOne;

// The private message that asks a plug-in window to call a function of its
// page's script: wParam is the function's name (const wchar_t*), lParam the
// argument block or 0.
constexpr u32 kCallScriptMessage = WM_USER + 62;

// The window that has the keyboard focus, or null.
HWND GetFocusWindow();

// The window's parent (or owner), or null.
HWND GetParentWindow( HWND window );

// The window's client rectangle; all 0 when it cannot be read.
RECT GetWindowClientRect( HWND window );

// True when the window's show state is minimized; false when it cannot be read.
bool IsWindowMinimized( HWND window );

// The product's language codes: the interface language as GetSystemLanguage
// gives it and the "already running" texts choose by.
enum LanguageCode : s32
{
    kLanguageOther = 0,
    kLanguageEnglish = 1,
    kLanguageChinesePrc = 2,
    kLanguageChineseOther = 3,
    kLanguageJapanese = 4,
    kLanguageKorean = 5,
    kLanguageMalay = 6,
    kLanguagePortuguese = 7,
    kLanguageThai = 8,
    kLanguageTurkish = 9,
    kLanguageVietnamese = 10,
};

// The user interface language as a LanguageCode.
s32 GetSystemLanguage();

// The LanguageCode of one language identifier: by its primary language, and
// for Chinese by whether it is Chinese of the People's Republic of China.
s32 GetLanguageCode( u32 languageId );

// Loads the library at path (made a full path against the current directory)
// and nothing else: the platform neither searches for the name nor adds
// ".dll" to a file name without an extension. With fromLibraryFolder the
// library's own folder is the first place searched for its dependencies.
// Null on failure, also for a full path longer than 1,022 characters. The
// current directory is not changed.
HMODULE OpenModule( StringPtr path, bool fromLibraryFolder );

// The path of the file the platform loaded the module from; "" when it cannot
// be read or needs more than 1,023 characters.
String GetModulePath( HMODULE module );

// Releases the library in the slot, if any, and sets the slot to null.
void CloseModule( HMODULE* module );

// The address of the export, or null when it is missing or module is null.
FARPROC GetModuleFunction( HMODULE module, const char* name );

// The calling thread's id.
u32 GetThreadID();

// Sets a process environment variable; an empty value leaves it defined and
// empty. True when the platform accepted it.
bool SetEnvironment( StringPtr name, StringPtr value );

// Reads a process environment variable. False, with value untouched, when it
// is undefined, empty or longer than 1,023 characters.
bool GetEnvironment( StringPtr name, String& value );

// Reads a process environment variable as a hexadecimal number ("1f", "0x10";
// text without digits gives 0). False, with value untouched, under the
// conditions of GetEnvironment.
bool GetEnvironmentNumber( StringPtr name, u32& value );

// Suspends the calling thread, alertably: a queued asynchronous call ends the
// sleep early.
void ThreadSleep( u32 milliseconds );

// The user's profile folder and local application-data folder, as the shell
// gives them (no trailing separator); "" when unknown. Neither is created.
String GetUserProfileDirectory();
String GetLocalAppDataDirectory();

// Starts a process from commandLine (its program is the first token) in
// workingDirectory, or in the caller's current directory when that is empty,
// without waiting for it. Both texts are converted to the ANSI code page; a
// text that needs more than 1,023 bytes there starts nothing. The child
// inherits the environment and no handles.
//
// Slots (each may be null): a handle already in a slot is closed and the slot
// set to null; on success the slot receives a new handle of the process or
// its first thread, which the caller then owns and closes. Every handle the
// creation returned is closed. True when the process was created.
bool LaunchProcess( StringPtr commandLine, StringPtr workingDirectory, HANDLE* process, HANDLE* thread,
                    bool normalPriority );

// Sends kCallScriptMessage with the text and the value to the window and waits
// until it is handled; the answer is not looked at. The text must stay valid
// during the call.
void SendTextMessage( HWND window, StringPtr text, LPARAM value );

// Sets (or restarts with the new interval) the window's timer. With a null
// procedure the window receives WM_TIMER itself.
void SetWindowTimer( HWND window, u32 timerId, u32 milliseconds, TIMERPROC procedure );

void KillWindowTimer( HWND window, u32 timerId );

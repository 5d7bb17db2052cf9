#include "Platform/System.h"

#include "Common/StringEncoding.h"
#include "Platform/CodePage.h"
#include "Platform/Thread.h"
#include "Platform/UniqueHandle.h"
#include "Platform/Windows.h"

#include <shlobj.h>

#include <cwchar>

const Point kPointZero( 0, 0 );
const Point kPointOne( 1, 1 );

namespace
{

const u32 kEnvironmentUnits = 1024;
const u32 kSpecialFolderUnits = 1024;
const u32 kLaunchTextBytes = 1024;
const u32 kModulePathUnits = 1024;

// Reads the variable; false when it is undefined, empty or does not fit.
bool ReadEnvironment( StringPtr name, wchar_t ( &buffer )[kEnvironmentUnits] )
{
    // The call gives the length without the terminator when the value fits,
    // and the size it needs (terminator included) when it does not.
    DWORD length = GetEnvironmentVariableW( name.Str(), buffer, kEnvironmentUnits );
    return length != 0 && length < kEnvironmentUnits;
}

String GetSpecialFolder( int folder )
{
    wchar_t buffer[kSpecialFolderUnits];
    if( !SHGetSpecialFolderPathW( _null, buffer, folder, FALSE ) )
        return String();
    return String( buffer );
}

// A text that would be cut in the fixed buffer is refused rather than cut:
// a shortened command line or folder would start something else.
bool ToLaunchText( StringPtr text, char ( &buffer )[kLaunchTextBytes] )
{
    u32 needed = CodePage::WideToAnsi( text.Str(), StringEncoding::kWholeText, _null, 0 );
    if( needed == 0 || needed > kLaunchTextBytes )
    {
        buffer[0] = 0;
        return false;
    }
    StringEncoding::UnicodeToAnsi( buffer, kLaunchTextBytes, text.Str(), StringEncoding::kWholeText );
    return true;
}

// Gives the caller a duplicate of created in its slot (or nothing without a
// slot); created itself is closed by its owner.
void HandOver( const UniqueKernelHandle& created, HANDLE* slot )
{
    if( slot == _null )
        return;
    CloseHandleChecked( slot );
    if( created )
    {
        HANDLE process = GetCurrentProcess();
        if( !DuplicateHandle( process, created.Get(), process, slot, 0, FALSE, DUPLICATE_SAME_ACCESS ) )
            *slot = _null;
    }
}

} // namespace

HWND GetFocusWindow()
{
    return GetFocus();
}

HWND GetParentWindow( HWND window )
{
    return GetParent( window );
}

RECT GetWindowClientRect( HWND window )
{
    RECT rect = {};
    if( !GetClientRect( window, &rect ) )
        rect = RECT{};
    return rect;
}

bool IsWindowMinimized( HWND window )
{
    WINDOWPLACEMENT placement = {};
    placement.length = sizeof( placement );
    if( !GetWindowPlacement( window, &placement ) )
        return false;
    return placement.showCmd == SW_SHOWMINIMIZED;
}

s32 GetLanguageCode( u32 languageId )
{
    switch( PRIMARYLANGID( languageId ) )
    {
        case LANG_CHINESE:
            return languageId == MAKELANGID( LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED ) ? kLanguageChinesePrc
                                                                                        : kLanguageChineseOther;
        case LANG_ENGLISH:
            return kLanguageEnglish;
        case LANG_JAPANESE:
            return kLanguageJapanese;
        case LANG_KOREAN:
            return kLanguageKorean;
        case LANG_PORTUGUESE:
            return kLanguagePortuguese;
        case LANG_THAI:
            return kLanguageThai;
        case LANG_TURKISH:
            return kLanguageTurkish;
        case LANG_VIETNAMESE:
            return kLanguageVietnamese;
        case LANG_MALAY:
            return kLanguageMalay;
        default:
            return kLanguageOther;
    }
}

s32 GetSystemLanguage()
{
    return GetLanguageCode( GetUserDefaultUILanguage() );
}

HMODULE OpenModule( StringPtr path, bool fromLibraryFolder )
{
    wchar_t full[kModulePathUnits];
    const DWORD length = GetFullPathNameW( path.Str(), kModulePathUnits, full, _null );
    // One unit stays free for the '.' below.
    if( length == 0 || length + 1 >= kModulePathUnits )
        return _null;
    // A name without an extension gets ".dll" from the platform unless it
    // ends with a '.', which the platform then drops again.
    const wchar_t* name = wcsrchr( full, L'\\' );
    if( wcschr( name != _null ? name : full, L'.' ) == _null )
    {
        full[length] = L'.';
        full[length + 1] = 0;
    }
    return LoadLibraryExW( full, _null, fromLibraryFolder ? LOAD_WITH_ALTERED_SEARCH_PATH : 0 );
}

String GetModulePath( HMODULE module )
{
    wchar_t path[kModulePathUnits];
    // The call cuts a path that does not fit and then answers the buffer's size.
    const DWORD length = GetModuleFileNameW( module, path, kModulePathUnits );
    if( length == 0 || length >= kModulePathUnits )
        return String();
    return String( path, length );
}

void CloseModule( HMODULE* module )
{
    if( *module != _null )
        FreeLibrary( *module );
    *module = _null;
}

FARPROC GetModuleFunction( HMODULE module, const char* name )
{
    if( module == _null )
        return _null;
    return GetProcAddress( module, name );
}

u32 GetThreadID()
{
    return GetCurrentThreadId();
}

bool SetEnvironment( StringPtr name, StringPtr value )
{
    return SetEnvironmentVariableW( name.Str(), value.Str() ) != FALSE;
}

bool GetEnvironment( StringPtr name, String& value )
{
    wchar_t buffer[kEnvironmentUnits];
    if( !ReadEnvironment( name, buffer ) )
        return false;
    value = buffer;
    return true;
}

bool GetEnvironmentNumber( StringPtr name, u32& value )
{
    wchar_t buffer[kEnvironmentUnits];
    if( !ReadEnvironment( name, buffer ) )
        return false;
    value = ValueCast( StringPtr::ToHexNumber( buffer ) );
    return true;
}

void ThreadSleep( u32 milliseconds )
{
    SleepEx( milliseconds, TRUE );
}

String GetUserProfileDirectory()
{
    return GetSpecialFolder( CSIDL_PROFILE );
}

String GetLocalAppDataDirectory()
{
    return GetSpecialFolder( CSIDL_LOCAL_APPDATA );
}

bool LaunchProcess( StringPtr commandLine, StringPtr workingDirectory, HANDLE* process, HANDLE* thread,
                    bool normalPriority )
{
    char command[kLaunchTextBytes];
    char folder[kLaunchTextBytes];
    bool fits = ToLaunchText( commandLine, command ) && ToLaunchText( workingDirectory, folder );

    STARTUPINFOA startup = {};
    startup.cb = sizeof( startup );
    startup.dwFlags = STARTF_FORCEOFFFEEDBACK;
    PROCESS_INFORMATION created = {};
    DWORD flags = CREATE_UNICODE_ENVIRONMENT | ( normalPriority ? NORMAL_PRIORITY_CLASS : 0 );
    bool started = fits && CreateProcessA( _null, command, _null, _null, FALSE, flags, _null,
                                           folder[0] != 0 ? folder : _null, &startup, &created );
    if( !started )
        created = PROCESS_INFORMATION{};
    const UniqueKernelHandle createdThread( created.hThread );
    const UniqueKernelHandle createdProcess( created.hProcess );
    HandOver( createdThread, thread );
    HandOver( createdProcess, process );
    return started;
}

void SendTextMessage( HWND window, StringPtr text, LPARAM value )
{
    SendMessageW( window, kCallScriptMessage, reinterpret_cast<WPARAM>( text.Str() ), value );
}

void SetWindowTimer( HWND window, u32 timerId, u32 milliseconds, TIMERPROC procedure )
{
    SetTimer( window, timerId, milliseconds, procedure );
}

void KillWindowTimer( HWND window, u32 timerId )
{
    KillTimer( window, timerId );
}

#include "Platform/System.h"

#include "../Common/WaitUntil.h"
#include "FileTestFolder.h"
#include "FixtureFiles.h"
#include "Platform/Windows.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>

namespace
{

const DWORD kChildWaitMs = 20000;

std::wstring CurrentDirectory()
{
    wchar_t buffer[MAX_PATH];
    DWORD length = GetCurrentDirectoryW( MAX_PATH, buffer );
    return std::wstring( buffer, length );
}

bool IsDirectory( const std::wstring& path )
{
    DWORD attributes = GetFileAttributesW( path.c_str() );
    return attributes != INVALID_FILE_ATTRIBUTES && ( attributes & FILE_ATTRIBUTE_DIRECTORY ) != 0;
}

std::string ToAnsi( const std::wstring& text )
{
    int size = WideCharToMultiByte( CP_ACP, 0, text.c_str(), -1, _null, 0, _null, _null );
    std::string result( size, '\0' );
    WideCharToMultiByte( CP_ACP, 0, text.c_str(), -1, &result[0], size, _null, _null );
    result.resize( size - 1 );
    return result;
}

// The lines "key=value" that the argument echo wrote, by key.
std::map<std::string, std::string> ReadEcho( const std::wstring& path )
{
    std::map<std::string, std::string> entries;
    std::vector<unsigned char> bytes = filetest::ReadBytes( path );
    std::string text( bytes.begin(), bytes.end() );
    size_t start = 0;
    while( start < text.size() )
    {
        size_t end = text.find( '\n', start );
        if( end == std::string::npos )
            end = text.size();
        std::string line = text.substr( start, end - start );
        size_t equals = line.find( '=' );
        if( equals != std::string::npos )
            entries[line.substr( 0, equals )] = line.substr( equals + 1 );
        start = end + 1;
    }
    return entries;
}

// Waits (bounded) until the file exists; the echo renames it into place
// complete.
bool WaitForFile( const std::wstring& path )
{
    return WaitUntil( [&path] { return filetest::Exists( path ); } );
}

bool IsOpenHandle( HANDLE handle )
{
    DWORD flags = 0;
    return GetHandleInformation( handle, &flags ) != FALSE;
}

TEST( GetLanguageCode, MapsPrimaryLanguagesToProductCodes )
{
    struct Case
    {
        u32 mLanguageId;
        s32 mCode;
    };
    const Case cases[] = {
        { 0x0804, 2 }, // Chinese, PRC
        { 0x0404, 3 }, // Chinese, Taiwan
        { 0x0C04, 3 }, // Chinese, Hong Kong
        { 0x1004, 3 }, // Chinese, Singapore
        { 0x0409, 1 }, { 0x0809, 1 },  { 0x0C09, 1 }, { 0x0411, 4 }, { 0x0412, 5 },
        { 0x043E, 6 }, { 0x083E, 6 },  { 0x0416, 7 }, { 0x0816, 7 }, { 0x041E, 8 },
        { 0x041F, 9 }, { 0x042A, 10 }, { 0x0407, 0 }, { 0x040C, 0 }, { 0x0000, 0 },
    };
    for( const Case& c : cases )
        EXPECT_EQ( GetLanguageCode( c.mLanguageId ), c.mCode ) << std::hex << c.mLanguageId;
}

TEST( Module, NullModuleAndEmptySlotDoNothing )
{
    EXPECT_EQ( GetModuleFunction( _null, "FixtureAnswer" ), _null );
    HMODULE module = _null;
    CloseModule( &module );
    EXPECT_EQ( module, _null );
}

TEST( Module, LoadsLibraryAndFindsItsExport )
{
    HMODULE module = OpenModule( fixtures::FixtureLibrary().c_str(), false );
    ASSERT_NE( module, _null );
    typedef int ( *AnswerFunc )();
    AnswerFunc answer =
        reinterpret_cast<AnswerFunc>( reinterpret_cast<void*>( GetModuleFunction( module, "FixtureAnswer" ) ) );
    ASSERT_NE( answer, _null );
    EXPECT_EQ( answer(), 4711 );
    EXPECT_EQ( GetModuleFunction( module, "NoSuchExport" ), _null );
    CloseModule( &module );
    EXPECT_EQ( module, _null );
}

class ModuleFolder : public filetest::Folder
{
};

// Restores the current directory when it ends.
class ScopedCurrentDirectory
{
public:
    explicit ScopedCurrentDirectory( const std::wstring& directory ) : mSaved( CurrentDirectory() )
    {
        SetCurrentDirectoryW( directory.c_str() );
    }
    ~ScopedCurrentDirectory() { SetCurrentDirectoryW( mSaved.c_str() ); }

private:
    std::wstring mSaved;
};

// The library loaded is the file named: never one the platform finds by
// searching for the name or by adding ".dll" to a name without extension.
TEST_F( ModuleFolder, LoadsTheFileNamedAndNoOtherOfASimilarName )
{
    const std::wstring named = Path( L"loader" );
    const std::wstring withDll = Path( L"loader.dll" );
    ASSERT_TRUE( CopyFileW( fixtures::FixtureLibrary().c_str(), named.c_str(), FALSE ) );
    ASSERT_TRUE( CopyFileW( fixtures::FixtureLibrary().c_str(), withDll.c_str(), FALSE ) );
    const std::wstring dotted = Path( L"lib.v2\\loader" );
    ASSERT_TRUE( CreateDirectoryW( Path( L"lib.v2" ).c_str(), _null ) );
    ASSERT_TRUE( CopyFileW( fixtures::FixtureLibrary().c_str(), dotted.c_str(), FALSE ) );
    const ScopedCurrentDirectory current( mRoot );
    struct Case
    {
        std::wstring mPath;
        std::wstring mLoaded;
    };
    const Case cases[] = {
        { named, named },        { L"loader", named }, { L".\\loader", named },
        { named + L".", named }, { withDll, withDll }, { dotted, dotted },
    };
    for( const Case& c : cases )
    {
        SCOPED_TRACE( std::string( c.mPath.begin(), c.mPath.end() ) );
        HMODULE module = OpenModule( c.mPath.c_str(), false );
        ASSERT_NE( module, _null );
        EXPECT_EQ( std::wstring( GetModulePath( module ).Str() ), c.mLoaded );
        // The trailing '.' keeps the handle lookup, too, from adding ".dll".
        const std::wstring other = c.mLoaded == withDll ? named + L"." : withDll;
        EXPECT_EQ( GetModuleHandleW( other.c_str() ), _null );
        CloseModule( &module );
    }
    EXPECT_EQ( OpenModule( Path( L"missing" ).c_str(), false ), _null );
    EXPECT_EQ( OpenModule( ( mRoot + L"\\" + std::wstring( 1100, L'x' ) ).c_str(), false ), _null );
    EXPECT_NE( GetModulePath( _null ).Length(), 0u ) << "the program's own file";
}

// With the flag the library's own folder serves its dependencies, wherever
// the current directory is.
TEST_F( ModuleFolder, FromLibraryFolderItsFolderServesItsDependencies )
{
    ASSERT_EQ( GetModuleHandleW( L"fixture_library.dll" ), _null );
    ASSERT_TRUE( CreateDirectoryW( Path( L"libs" ).c_str(), _null ) );
    const std::wstring dependent = Path( L"libs\\fixture_dependent.dll" );
    ASSERT_TRUE( CopyFileW( fixtures::BuildPath( "fixture_dependent.dll" ).c_str(), dependent.c_str(), FALSE ) );
    ASSERT_TRUE( CopyFileW( fixtures::FixtureLibrary().c_str(), Path( L"libs\\fixture_library.dll" ).c_str(), FALSE ) );
    const ScopedCurrentDirectory current( mRoot );

    EXPECT_EQ( OpenModule( dependent.c_str(), false ), _null ) << "the dependency is nowhere the platform searches";
    HMODULE module = OpenModule( dependent.c_str(), true );
    ASSERT_NE( module, _null );
    typedef int ( *AnswerFunc )();
    AnswerFunc answer =
        reinterpret_cast<AnswerFunc>( reinterpret_cast<void*>( GetModuleFunction( module, "DependentAnswer" ) ) );
    ASSERT_NE( answer, _null );
    EXPECT_EQ( answer(), 4712 );
    EXPECT_EQ( CurrentDirectory(), mRoot );
    CloseModule( &module );
}

TEST_F( ModuleFolder, FromLibraryFolderResolvesTheNameThereAndRestoresTheDirectory )
{
    // A name no search path knows: it is found only through the folder.
    std::wstring copy = Path( L"fixture_copy_in_folder.dll" );
    ASSERT_TRUE( CopyFileW( fixtures::FixtureLibrary().c_str(), copy.c_str(), FALSE ) );
    std::wstring before = CurrentDirectory();

    HMODULE module = OpenModule( copy.c_str(), true );
    EXPECT_NE( module, _null );
    EXPECT_EQ( CurrentDirectory(), before );
    CloseModule( &module );

    EXPECT_EQ( OpenModule( Path( L"missing.dll" ).c_str(), true ), _null );
    EXPECT_EQ( CurrentDirectory(), before );
}

TEST( Environment, ReadsTextOnlyWhenDefinedNonEmptyAndFitting )
{
    struct Case
    {
        const wchar_t* mName;
        std::wstring mValue; // empty: set to ""
        bool mDefine;
        bool mFound;
    };
    const Case cases[] = {
        { L"SystemTestUndefined", L"", false, false },
        { L"SystemTestEmpty", L"", true, false },
        { L"SystemTestPlain", L"some value", true, true },
        { L"SystemTestLongest", std::wstring( 1023, L'a' ), true, true },
        { L"SystemTestTooLong", std::wstring( 1024, L'b' ), true, false },
    };
    for( const Case& c : cases )
    {
        SetEnvironmentVariableW( c.mName, _null );
        if( c.mDefine )
            ASSERT_TRUE( SetEnvironment( c.mName, c.mValue.c_str() ) ) << c.mName;
        String value( L"untouched" );
        EXPECT_EQ( GetEnvironment( c.mName, value ), c.mFound ) << c.mName;
        EXPECT_EQ( std::wstring( value.Str() ), c.mFound ? c.mValue : std::wstring( L"untouched" ) ) << c.mName;
        SetEnvironmentVariableW( c.mName, _null );
    }
}

TEST( Environment, EmptyValueLeavesTheVariableDefined )
{
    ASSERT_TRUE( SetEnvironment( L"SystemTestEmptied", L"path" ) );
    ASSERT_TRUE( SetEnvironment( L"SystemTestEmptied", L"" ) );
    wchar_t buffer[8];
    SetLastError( 0 );
    EXPECT_EQ( GetEnvironmentVariableW( L"SystemTestEmptied", buffer, 8 ), 0u );
    EXPECT_NE( GetLastError(), static_cast<DWORD>( ERROR_ENVVAR_NOT_FOUND ) );
    SetEnvironmentVariableW( L"SystemTestEmptied", _null );
}

TEST( Environment, ReadsNumbersAsHexadecimal )
{
    struct Case
    {
        const wchar_t* mText; // null: undefined
        bool mFound;
        u32 mValue;
    };
    const Case cases[] = {
        { L"1f", true, 31 }, { L"0x10", true, 16 }, { L"10", true, 16 }, { L"FF zz", true, 255 },
        { L"xyz", true, 0 }, { L"", false, 7 },     { _null, false, 7 },
    };
    for( const Case& c : cases )
    {
        SetEnvironmentVariableW( L"SystemTestNumber", c.mText );
        u32 value = 7;
        EXPECT_EQ( GetEnvironmentNumber( L"SystemTestNumber", value ), c.mFound )
            << ( c.mText ? c.mText : L"(undefined)" );
        EXPECT_EQ( value, c.mValue ) << ( c.mText ? c.mText : L"(undefined)" );
    }
    SetEnvironmentVariableW( L"SystemTestNumber", _null );
}

void CALLBACK MarkCalled( ULONG_PTR flag )
{
    *reinterpret_cast<bool*>( flag ) = true;
}

TEST( ThreadSleep, QueuedCallEndsTheSleep )
{
    // Were the sleep not alertable, the call would not run during it.
    bool called = false;
    ASSERT_TRUE( QueueUserAPC( &MarkCalled, GetCurrentThread(), reinterpret_cast<ULONG_PTR>( &called ) ) );
    ThreadSleep( 20000 );
    EXPECT_TRUE( called );
}

TEST( SpecialFolders, AreExistingFoldersWithoutTrailingSeparator )
{
    const String folders[] = { GetUserProfileDirectory(), GetLocalAppDataDirectory() };
    for( const String& folder : folders )
    {
        std::wstring path( folder.Str() );
        ASSERT_FALSE( path.empty() );
        EXPECT_NE( path.back(), L'\\' ) << path;
        EXPECT_TRUE( IsDirectory( path ) ) << path;
    }
}

class Launch : public filetest::Folder
{
protected:
    std::wstring EchoCommand( const std::wstring& output, const std::wstring& rest )
    {
        return L"\"" + fixtures::ArgumentEcho() + L"\" \"" + output + L"\"" + rest;
    }
};

TEST_F( Launch, ChildReceivesAnsiArgumentsAndWorkingDirectory )
{
    std::wstring output = Path( L"echo.txt" );
    // U+00E9 exists in the usual ANSI code pages; the child sees its ANSI form.
    std::wstring accented = L"caf\u00e9";
    HANDLE process = _null;
    HANDLE thread = _null;
    ASSERT_TRUE( LaunchProcess( EchoCommand( output, L" plain \"two words\" " + accented ).c_str(), mRoot.c_str(),
                                &process, &thread, true ) );
    ASSERT_NE( process, _null );
    ASSERT_NE( thread, _null );
    EXPECT_NE( GetThreadId( thread ), 0u );
    ASSERT_EQ( WaitForSingleObject( process, kChildWaitMs ), WAIT_OBJECT_0 );
    DWORD exitCode = 99;
    EXPECT_TRUE( GetExitCodeProcess( process, &exitCode ) );
    EXPECT_EQ( exitCode, 0u );
    CloseHandle( process );
    CloseHandle( thread );

    std::map<std::string, std::string> echo = ReadEcho( output );
    EXPECT_EQ( echo["argc"], "5" );
    EXPECT_EQ( echo["arg1"], ToAnsi( output ) );
    EXPECT_EQ( echo["arg2"], "plain" );
    EXPECT_EQ( echo["arg3"], "two words" );
    EXPECT_EQ( echo["arg4"], ToAnsi( accented ) );
    EXPECT_EQ( echo["cwd"], ToAnsi( mRoot ) );
}

TEST_F( Launch, EmptyDirectoryInheritsCurrentOneAndNoSlotsLeaveNoHandle )
{
    std::wstring output = Path( L"inherit.txt" );
    std::wstring before = CurrentDirectory();
    ASSERT_TRUE( SetCurrentDirectoryW( mRoot.c_str() ) );
    DWORD handlesBefore = 0;
    GetProcessHandleCount( GetCurrentProcess(), &handlesBefore );
    bool started = LaunchProcess( EchoCommand( output, L"" ).c_str(), L"", _null, _null, false );
    DWORD handlesAfter = 0;
    GetProcessHandleCount( GetCurrentProcess(), &handlesAfter );
    SetCurrentDirectoryW( before.c_str() );

    ASSERT_TRUE( started );
    EXPECT_EQ( handlesAfter, handlesBefore );
    ASSERT_TRUE( WaitForFile( output ) );
    EXPECT_EQ( ReadEcho( output )["cwd"], ToAnsi( mRoot ) );
}

TEST_F( Launch, PreviousSlotHandlesAreClosedAndReplaced )
{
    HANDLE oldProcess = CreateEventW( _null, TRUE, FALSE, _null );
    HANDLE oldThread = CreateEventW( _null, TRUE, FALSE, _null );
    HANDLE process = oldProcess;
    HANDLE thread = oldThread;
    std::wstring output = Path( L"replaced.txt" );
    ASSERT_TRUE( LaunchProcess( EchoCommand( output, L"" ).c_str(), L"", &process, &thread, true ) );
    // Handle values may be reused by the new handles, so look at what they are.
    ASSERT_NE( process, _null );
    EXPECT_NE( GetProcessId( process ), 0u );
    EXPECT_NE( GetThreadId( thread ), 0u );
    EXPECT_EQ( WaitForSingleObject( process, kChildWaitMs ), WAIT_OBJECT_0 );
    CloseHandle( process );
    CloseHandle( thread );
}

TEST_F( Launch, FailureClosesPreviousHandlesAndNullsSlots )
{
    struct Case
    {
        const char* mWhat;
        std::wstring mCommandLine;
    };
    const Case cases[] = {
        { "missing program", L"\"" + Path( L"no-such-program.exe" ) + L"\" argument" },
        // Cut to the buffer, the command line would lose its end and still run.
        { "over-long command line", EchoCommand( Path( L"long.txt" ), L" " + std::wstring( 1100, L'x' ) ) },
    };
    for( const Case& c : cases )
    {
        HANDLE oldProcess = CreateEventW( _null, TRUE, FALSE, _null );
        HANDLE oldThread = CreateEventW( _null, TRUE, FALSE, _null );
        HANDLE process = oldProcess;
        HANDLE thread = oldThread;
        EXPECT_FALSE( LaunchProcess( c.mCommandLine.c_str(), L"", &process, &thread, true ) ) << c.mWhat;
        EXPECT_EQ( process, _null ) << c.mWhat;
        EXPECT_EQ( thread, _null ) << c.mWhat;
        EXPECT_FALSE( IsOpenHandle( oldProcess ) ) << c.mWhat;
        EXPECT_FALSE( IsOpenHandle( oldThread ) ) << c.mWhat;
    }
}

// A hidden window that records what it receives.
class TestWindow : public ::testing::Test
{
protected:
    struct Received
    {
        UINT mMessage = 0;
        std::wstring mText;
        LPARAM mValue = 0;
        UINT_PTR mTimer = 0;
    };

    static LRESULT CALLBACK Procedure( HWND window, UINT message, WPARAM wParam, LPARAM lParam )
    {
        Received* received = reinterpret_cast<Received*>( GetWindowLongPtrW( window, GWLP_USERDATA ) );
        if( received != _null && message == kCallScriptMessage )
        {
            received->mMessage = message;
            received->mText = reinterpret_cast<const wchar_t*>( wParam );
            received->mValue = lParam;
            return 0;
        }
        if( received != _null && message == WM_TIMER )
        {
            received->mTimer = wParam;
            return 0;
        }
        return DefWindowProcW( window, message, wParam, lParam );
    }

    void SetUp() override
    {
        WNDCLASSW windowClass = {};
        windowClass.lpfnWndProc = &Procedure;
        windowClass.hInstance = GetModuleHandleW( _null );
        windowClass.lpszClassName = L"SystemTestWindow";
        RegisterClassW( &windowClass );
        mWindow = CreateWindowExW( 0, L"SystemTestWindow", L"", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, _null, _null,
                                   GetModuleHandleW( _null ), _null );
        ASSERT_NE( mWindow, _null );
        SetWindowLongPtrW( mWindow, GWLP_USERDATA, reinterpret_cast<LONG_PTR>( &mReceived ) );
    }

    void TearDown() override
    {
        if( mWindow != _null )
            DestroyWindow( mWindow );
    }

    HWND mWindow = _null;
    Received mReceived;
};

TEST_F( TestWindow, SendTextMessageDeliversTextAndValue )
{
    SendTextMessage( mWindow, L"pluginok", 0x1234 );
    EXPECT_EQ( mReceived.mMessage, 0x43Eu );
    EXPECT_EQ( mReceived.mText, L"pluginok" );
    EXPECT_EQ( mReceived.mValue, 0x1234 );
}

TEST_F( TestWindow, TimerWithoutProcedureReachesTheWindow )
{
    SetWindowTimer( mWindow, 1, 10, _null );
    DWORD start = GetTickCount();
    MSG message;
    while( mReceived.mTimer == 0 && GetTickCount() - start < 10000 )
    {
        MsgWaitForMultipleObjects( 0, _null, FALSE, 100, QS_ALLINPUT );
        while( PeekMessageW( &message, _null, 0, 0, PM_REMOVE ) )
            DispatchMessageW( &message );
    }
    KillWindowTimer( mWindow, 1 );
    EXPECT_EQ( mReceived.mTimer, 1u );
}

TEST_F( TestWindow, QueriesOfParentPlacementAndInvalidWindows )
{
    HWND child = CreateWindowExW( 0, L"SystemTestWindow", L"", WS_CHILD, 0, 0, 10, 10, mWindow, _null,
                                  GetModuleHandleW( _null ), _null );
    ASSERT_NE( child, _null );
    EXPECT_EQ( GetParentWindow( child ), mWindow );
    EXPECT_EQ( GetParentWindow( mWindow ), _null );

    EXPECT_FALSE( IsWindowMinimized( mWindow ) );
    // Made minimized rather than shown minimized: Wine waits for the X
    // server's answer when a shown window is minimized.
    HWND minimized = CreateWindowExW( 0, L"SystemTestWindow", L"", WS_OVERLAPPEDWINDOW | WS_MINIMIZE, 0, 0, 300, 200,
                                      _null, _null, GetModuleHandleW( _null ), _null );
    ASSERT_NE( minimized, _null );
    EXPECT_TRUE( IsWindowMinimized( minimized ) );
    DestroyWindow( minimized );

    DestroyWindow( child );
    RECT rect = GetWindowClientRect( child );
    EXPECT_EQ( rect.left, 0 );
    EXPECT_EQ( rect.top, 0 );
    EXPECT_EQ( rect.right, 0 );
    EXPECT_EQ( rect.bottom, 0 );
    EXPECT_FALSE( IsWindowMinimized( child ) );
}

} // namespace

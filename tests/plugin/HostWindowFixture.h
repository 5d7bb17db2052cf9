#pragma once

// A host bound to a window as the control binds it: a top-level frame (kept
// hidden: the platform takes seconds to destroy a shown one) with a 640 x 480
// child that stands for the control's window. The child's window
// procedure records every script call it is asked for ("pluginok") and can
// run a test's action at that moment. The host draws with the resources of
// the test program (which carries the product's loading animation) and works
// in a fresh temporary folder. Everything the host made is shut down when the
// test ends.
#include "FileTestFolder.h"
#include "LoaderHost.h"
#include "Platform/System.h"
#include "Platform/UniqueHandle.h"
#include "Platform/Windows.h"

#include <gtest/gtest.h>
#include <tlhelp32.h>

#include <functional>
#include <string>
#include <vector>

namespace plugintest
{

// Threads of this process, from a tool-help snapshot (the platform under test
// answers 0 to the handle and GUI-object counts).
inline int CountThreads()
{
    UniqueFileHandle snapshot( CreateToolhelp32Snapshot( TH32CS_SNAPTHREAD, 0 ) );
    if( !snapshot.IsValid() )
        return -1;
    THREADENTRY32 entry = {};
    entry.dwSize = sizeof( entry );
    int count = 0;
    for( BOOL more = Thread32First( snapshot.Get(), &entry ); more; more = Thread32Next( snapshot.Get(), &entry ) )
        if( entry.th32OwnerProcessID == GetCurrentProcessId() )
            ++count;
    return count;
}

// True when the tick timer of the window was running (it is stopped by asking).
inline bool TakeTickTimer( HWND window )
{
    return KillTimer( window, LoaderHost::kTickTimer ) != FALSE;
}

class HostWindowFixture : public filetest::Folder
{
protected:
    void SetUp() override
    {
        filetest::Folder::SetUp();
        sCalls.clear();
        sOnCall = _null;
        WNDCLASSW windowClass = {};
        windowClass.lpfnWndProc = &ControlProc;
        windowClass.hInstance = GetModuleHandleW( _null );
        windowClass.lpszClassName = L"HostWindowFixtureControl";
        RegisterClassW( &windowClass );
        windowClass.lpfnWndProc = &DefWindowProcW;
        windowClass.lpszClassName = L"HostWindowFixtureFrame";
        RegisterClassW( &windowClass );
        mFrame = CreateWindowExW( 0, L"HostWindowFixtureFrame", L"frame", WS_OVERLAPPEDWINDOW, 0, 0, 800, 600, _null,
                                  _null, GetModuleHandleW( _null ), _null );
        ASSERT_NE( mFrame, _null );
        mWindow = CreateWindowExW( 0, L"HostWindowFixtureControl", L"control", WS_CHILD | WS_VISIBLE, 0, 0, 640, 480,
                                   mFrame, _null, GetModuleHandleW( _null ), _null );
        ASSERT_NE( mWindow, _null );
        mHost.mInstance = GetModuleHandleW( _null );
    }

    void TearDown() override
    {
        mHost.Shutdown();
        sOnCall = _null;
        if( mFrame != _null )
            DestroyWindow( mFrame );
        filetest::Folder::TearDown();
    }

    // A host with a loader path inside the test's folder.
    void UseLoaderPath( const std::wstring& name = L"zentuvia-64.lod" )
    {
        mLoaderPath = mRoot + L"\\" + name;
        mHost.mLoaderPath = mLoaderPath.c_str();
    }

    static LRESULT CALLBACK ControlProc( HWND window, UINT message, WPARAM wParam, LPARAM lParam )
    {
        if( message == kCallScriptMessage )
        {
            sCalls.push_back( reinterpret_cast<const wchar_t*>( wParam ) );
            if( sOnCall )
                sOnCall();
            return 0;
        }
        return DefWindowProcW( window, message, wParam, lParam );
    }

    static inline std::vector<std::wstring> sCalls;
    static inline std::function<void()> sOnCall;

    HWND mFrame = _null;
    HWND mWindow = _null;
    std::wstring mLoaderPath;
    LoaderHost mHost;
};

} // namespace plugintest

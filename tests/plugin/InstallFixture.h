#pragma once

// A test's own profile folder and drives: the host's install-folder choice
// sees a profile inside a fresh temporary folder and the free space that the
// test gives each volume. The process's current directory is put back when
// the test ends.
#include "FileTestFolder.h"
#include "LoaderHost.h"
#include "LoaderHostSeam.h"
#include "Platform/Windows.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

namespace plugintest
{

constexpr unsigned long long kMB = 1048576ull;

class InstallFixture : public filetest::Folder
{
protected:
    void SetUp() override
    {
        filetest::Folder::SetUp();
        sProfile = mRoot + L"\\profile";
        ASSERT_TRUE( CreateDirectoryW( sProfile.c_str(), _null ) );
        sFreeSpace.clear();
        sQueries = 0;
        mEnvironment.emplace( InstallEnvironment{ &Profile, &FreeSpace } );
        wchar_t current[MAX_PATH] = {};
        GetCurrentDirectoryW( MAX_PATH, current );
        mSavedDirectory = current;
    }

    void TearDown() override
    {
        SetCurrentDirectoryW( mSavedDirectory.c_str() );
        mEnvironment.reset();
        filetest::Folder::TearDown();
    }

    // The record of a game, as the host writes it.
    static std::wstring RecordPath( const std::wstring& game )
    {
        return sProfile + L"\\zentu\\" + game + L"\\install.inf";
    }

    static std::wstring RecordText( const std::wstring& game )
    {
        std::vector<unsigned char> bytes = filetest::ReadBytes( RecordPath( game ) );
        std::wstring text;
        for( size_t i = 0; i + 1 < bytes.size(); i += 2 )
            text += static_cast<wchar_t>( bytes[i] | ( bytes[i + 1] << 8 ) );
        return text;
    }

    static std::wstring CurrentDirectory()
    {
        wchar_t current[MAX_PATH] = {};
        GetCurrentDirectoryW( MAX_PATH, current );
        return current;
    }

    static String Profile() { return String( sProfile.c_str() ); }

    static u64 FreeSpace( StringPtr volume )
    {
        ++sQueries;
        auto found = sFreeSpace.find( volume.Str() );
        return found == sFreeSpace.end() ? 0 : found->second;
    }

    static inline std::wstring sProfile;
    static inline std::map<std::wstring, u64> sFreeSpace;
    static inline int sQueries = 0;

private:
    std::optional<ScopedInstallEnvironment> mEnvironment;
    std::wstring mSavedDirectory;
};

} // namespace plugintest

#pragma once

// A loader host bound to a window of its own, with the sample loaders of
// tests/fixtures copied into a fresh folder. The sample loader records every
// call it receives into a log that the test reads back (see
// tests/fixtures/sample_loader.c). The block list points at a port where
// nothing listens unless a test names another.
#include "Common/MD5.h"
#include "FileTestFolder.h"
#include "FixtureFiles.h"
#include "LoaderHost.h"
#include "LoaderHostSeam.h"
#include "Platform/FileSystem.h"
#include "Platform/Thread.h"
#include "Platform/Windows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace plugintest
{

// A digest that no fixture has, one for each seed.
inline MD5Digest OtherDigest( u32 seed )
{
    MD5Digest digest;
    digest.mA = 0x01234567u + seed;
    digest.mB = 0x89ABCDEFu;
    digest.mC = 0x0F1E2D3Cu;
    digest.mD = 0x4B5A6978u;
    return digest;
}

// The fields of one recorded call, split at TAB characters.
typedef std::vector<std::string> Call;

inline std::vector<std::string> Split( const std::string& text, char separator )
{
    std::vector<std::string> pieces;
    size_t start = 0;
    for( ;; )
    {
        const size_t end = text.find( separator, start );
        pieces.push_back( text.substr( start, end - start ) );
        if( end == std::string::npos )
            return pieces;
        start = end + 1;
    }
}

inline std::string Hex( unsigned long long value )
{
    char text[32];
    snprintf( text, sizeof( text ), "%llx", value );
    return text;
}

inline std::string Utf8( const std::wstring& text )
{
    std::string bytes( text.size() * 4 + 1, '\0' );
    const int written = WideCharToMultiByte( CP_UTF8, 0, text.c_str(), static_cast<int>( text.size() ), &bytes[0],
                                             static_cast<int>( bytes.size() ), _null, _null );
    bytes.resize( written > 0 ? written : 0 );
    return bytes;
}

class LoaderStartFixture : public filetest::Folder
{
protected:
    void SetUp() override
    {
        filetest::Folder::SetUp();
        mLog = Path( L"calls.log" );
        SetEnvironmentVariableW( L"ZENTU_SAMPLE_LOADER_LOG", mLog.c_str() );
        mWindow = CreateWindowExW( 0, L"STATIC", L"loader test", WS_POPUP, 0, 0, 64, 48, _null, _null,
                                   GetModuleHandleW( _null ), _null );
        ASSERT_NE( mWindow, _null );
        mHost.mWindow = mWindow;
    }

    void TearDown() override
    {
        mHost.UnloadLoader();
        delete mHost.mDownloadThread;
        mHost.mDownloadThread = _null;
        DestroyWindow( mWindow );
        SetEnvironmentVariableW( L"ZENTU_SAMPLE_LOADER_LOG", _null );
        filetest::Folder::TearDown();
    }

    // Copies the named fixture (a file of the fixtures' build folder) into
    // this test's folder and makes it the host's loader file.
    std::wstring UseLoader( const std::string& fixture, const std::wstring& name = L"loader.dll" )
    {
        const std::wstring path = Path( name );
        EXPECT_TRUE( CopyFileW( fixtures::BuildPath( fixture ).c_str(), path.c_str(), FALSE ) ) << fixture;
        mHost.mLoaderPath = path.c_str();
        return path;
    }

    static MD5Digest DigestOf( const std::wstring& path ) { return ComputeFileMD5( path.c_str() ); }

    // The calls recorded so far, oldest first.
    std::vector<Call> Calls() const
    {
        std::vector<unsigned char> bytes = filetest::ReadBytes( mLog );
        std::vector<Call> calls;
        for( const std::string& line : Split( std::string( bytes.begin(), bytes.end() ), '\n' ) )
            if( !line.empty() )
                calls.push_back( Split( line, '\t' ) );
        return calls;
    }

    // The first field of every call: "create", "setup", ...
    std::vector<std::string> CallNames() const
    {
        std::vector<std::string> names;
        for( const Call& call : Calls() )
            names.push_back( call[0] );
        return names;
    }

    void ForgetCalls() const { DeleteFileW( mLog.c_str() ); }

    std::string WindowText() const { return Hex( reinterpret_cast<UINT_PTR>( mWindow ) ); }

    ScopedBlockListUrl mNoBlockList{ L"http://127.0.0.1:9/dev/bl" };
    ScopedSupportAddress mSupport{ L"help@test.example" };
    std::wstring mLog;
    HWND mWindow = _null;
    LoaderHost mHost;
};

} // namespace plugintest

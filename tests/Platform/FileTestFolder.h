#pragma once

// A fresh temporary folder for one test, removed with everything in it when
// the test ends, plus plain Win32 file helpers that do not go through the
// code under test.
#include "Common/Types.h"
#include "Platform/Windows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace filetest
{

inline std::vector<unsigned char> ReadBytes( const std::wstring& path )
{
    std::vector<unsigned char> bytes;
    // Sharing delete too: under Wine a file that another process has just
    // moved into place (MoveFileEx) is still open for deletion for a moment,
    // and an open that does not share deletion fails with a sharing violation.
    HANDLE handle = CreateFileW( path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 _null, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, _null );
    if( handle == INVALID_HANDLE_VALUE )
        return bytes;
    unsigned char piece[4096];
    DWORD done = 0;
    while( ReadFile( handle, piece, sizeof( piece ), &done, _null ) && done != 0 )
        bytes.insert( bytes.end(), piece, piece + done );
    CloseHandle( handle );
    return bytes;
}

inline void WriteBytes( const std::wstring& path, const std::vector<unsigned char>& bytes )
{
    HANDLE handle = CreateFileW( path.c_str(), GENERIC_WRITE, 0, _null, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, _null );
    ASSERT_NE( handle, INVALID_HANDLE_VALUE );
    DWORD done = 0;
    BOOL written = bytes.empty() || WriteFile( handle, bytes.data(), static_cast<DWORD>( bytes.size() ), &done, _null );
    CloseHandle( handle );
    ASSERT_TRUE( written );
}

inline std::vector<unsigned char> Pattern( size_t size )
{
    std::vector<unsigned char> bytes( size );
    for( size_t i = 0; i < size; ++i )
        bytes[i] = static_cast<unsigned char>( i * 7 + i / 251 );
    return bytes;
}

inline bool Exists( const std::wstring& path )
{
    return GetFileAttributesW( path.c_str() ) != INVALID_FILE_ATTRIBUTES;
}

inline bool IsReadOnly( const std::wstring& path )
{
    DWORD attributes = GetFileAttributesW( path.c_str() );
    return attributes != INVALID_FILE_ATTRIBUTES && ( attributes & FILE_ATTRIBUTE_READONLY ) != 0;
}

inline void RemoveTree( const std::wstring& path )
{
    WIN32_FIND_DATAW entry;
    HANDLE search = FindFirstFileW( ( path + L"\\*" ).c_str(), &entry );
    if( search != INVALID_HANDLE_VALUE )
    {
        do
        {
            std::wstring name = entry.cFileName;
            if( name == L"." || name == L".." )
                continue;
            std::wstring child = path + L"\\" + name;
            SetFileAttributesW( child.c_str(), FILE_ATTRIBUTE_NORMAL );
            if( entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY )
                RemoveTree( child );
            else
                DeleteFileW( child.c_str() );
        } while( FindNextFileW( search, &entry ) );
        FindClose( search );
    }
    RemoveDirectoryW( path.c_str() );
}

// The folder lies in the Wine prefix's temporary folder, so nothing is
// written outside the build tree.
class Folder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        wchar_t temp[MAX_PATH];
        DWORD length = GetTempPathW( MAX_PATH, temp );
        ASSERT_GT( length, 0u );
        ASSERT_LT( length, static_cast<DWORD>( MAX_PATH ) );
        static unsigned serial = 0;
        const char* test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::wstring name( test, test + strlen( test ) );
        for( wchar_t& character : name )
            if( character == L'/' )
                character = L'_';
        mRoot = std::wstring( temp ) + L"filetest-" + std::to_wstring( GetCurrentProcessId() ) + L"-" +
                std::to_wstring( ++serial ) + L"-" + name;
        RemoveTree( mRoot );
        ASSERT_TRUE( CreateDirectoryW( mRoot.c_str(), _null ) );
    }

    void TearDown() override { RemoveTree( mRoot ); }

    std::wstring Path( const std::wstring& relative ) const { return mRoot + L"\\" + relative; }

    std::wstring mRoot;
};

} // namespace filetest

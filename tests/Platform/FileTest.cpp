#include "Platform/File.h"

#include "../Common/AssertCapture.h"
#include "Common/MemoryBuffer.h"
#include "FileTestFolder.h"
#include "Platform/Windows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using filetest::Exists;
using filetest::IsReadOnly;
using filetest::Pattern;
using filetest::ReadBytes;
using filetest::WriteBytes;

class FileTest : public filetest::Folder
{
protected:
    void TearDown() override
    {
        Close( mFile );
        Close( mOther );
        filetest::Folder::TearDown();
    }

    static void Close( File& file )
    {
        if( file.mHandle != _null )
        {
            CloseHandle( file.mHandle );
            file.mHandle = _null;
        }
    }

    static u64 Position( const File& file )
    {
        LARGE_INTEGER zero = {};
        LARGE_INTEGER position = {};
        SetFilePointerEx( file.mHandle, zero, &position, FILE_CURRENT );
        return static_cast<u64>( position.QuadPart );
    }

    // Another opener that wants write access is refused while a File holds
    // the path, since a File lets others only read.
    static bool CanOpenForWriting( const std::wstring& path )
    {
        HANDLE handle = CreateFileW( path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, _null,
                                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, _null );
        if( handle == INVALID_HANDLE_VALUE )
            return false;
        CloseHandle( handle );
        return true;
    }

    File mFile;
    File mOther;
};

TEST_F( FileTest, ExistenceTellsFilesFromDirectories )
{
    WriteBytes( Path( L"file.bin" ), Pattern( 3 ) );
    ASSERT_TRUE( CreateDirectoryW( Path( L"folder" ).c_str(), _null ) );

    struct Case
    {
        const wchar_t* name;
        bool file;
        bool directory;
    };
    const Case cases[] = {
        { L"file.bin", true, false },
        { L"folder", false, true },
        { L"missing", false, false },
        { L"missing\\file.bin", false, false },
    };
    for( const Case& c : cases )
    {
        std::wstring path = Path( c.name );
        EXPECT_EQ( FileExists( path.c_str() ), c.file ) << c.name;
        EXPECT_EQ( DirectoryExists( path.c_str() ), c.directory ) << c.name;
    }
}

TEST_F( FileTest, MakeDirectoryResults )
{
    ASSERT_TRUE( CreateDirectoryW( Path( L"one" ).c_str(), _null ) );
    WriteBytes( Path( L"plain.bin" ), Pattern( 3 ) );

    struct Case
    {
        std::wstring path;
        bool result;
        const wchar_t* made; // a directory that exists afterwards, or null
    };
    const Case cases[] = {
        { L"", false, _null },
        { L"C:", true, _null },
        { Path( L"one" ), true, L"one" },
        { Path( L"one\\two\\three" ), true, L"one\\two\\three" },
        { Path( L"mixed/two\\three" ), true, L"mixed\\two\\three" },
        // Every level is made, then the final creation finds it existing.
        { Path( L"trailing\\level\\" ), false, L"trailing\\level" },
        { Path( L"plain.bin" ), false, _null },
        { Path( L"plain.bin\\below" ), false, _null },
    };
    for( const Case& c : cases )
    {
        EXPECT_EQ( MakeDirectory( c.path.c_str() ), c.result ) << c.path;
        if( c.made != _null )
            EXPECT_TRUE( DirectoryExists( Path( c.made ).c_str() ) ) << c.path;
    }
    EXPECT_TRUE( FileExists( Path( L"plain.bin" ).c_str() ) );
    // The same path a second time is an existing directory.
    EXPECT_TRUE( MakeDirectory( Path( L"trailing\\level\\" ).c_str() ) );
}

TEST_F( FileTest, CreateMakesMissingLevelsAndAnEmptyFile )
{
    std::wstring path = Path( L"a\\b\\new.bin" );
    ASSERT_TRUE( mFile.Create( path.c_str() ) );
    EXPECT_NE( mFile.mHandle, _null );
    Close( mFile );
    EXPECT_TRUE( DirectoryExists( Path( L"a\\b" ).c_str() ) );
    EXPECT_TRUE( Exists( path ) );
    EXPECT_TRUE( ReadBytes( path ).empty() );
}

TEST_F( FileTest, CreateOverReadOnlyFileLeavesItEmptyAndWritable )
{
    std::wstring path = Path( L"locked.bin" );
    WriteBytes( path, Pattern( 100 ) );
    ASSERT_TRUE( SetFileAttributesW( path.c_str(), FILE_ATTRIBUTE_READONLY ) );

    ASSERT_TRUE( mFile.Create( path.c_str() ) );
    Close( mFile );
    EXPECT_FALSE( IsReadOnly( path ) );
    EXPECT_TRUE( ReadBytes( path ).empty() );
}

TEST_F( FileTest, OpenKeepsContentAndStartsAtZero )
{
    std::wstring path = Path( L"kept.bin" );
    WriteBytes( path, Pattern( 40 ) );
    ASSERT_TRUE( mFile.Open( path.c_str() ) );
    EXPECT_EQ( Position( mFile ), 0u );
    unsigned char bytes[40] = {};
    EXPECT_TRUE( mFile.Read( bytes, 40, _null ) );
    EXPECT_EQ( std::vector<unsigned char>( bytes, bytes + 40 ), Pattern( 40 ) );
}

TEST_F( FileTest, FailedOpenClosesTheHeldHandleAndMakesNothing )
{
    std::wstring held = Path( L"held.bin" );
    WriteBytes( held, Pattern( 4 ) );
    ASSERT_TRUE( mFile.Open( held.c_str() ) );
    ASSERT_FALSE( CanOpenForWriting( held ) );

    EXPECT_FALSE( mFile.Open( Path( L"nowhere\\missing.bin" ).c_str() ) );
    EXPECT_EQ( mFile.mHandle, _null );
    EXPECT_FALSE( Exists( Path( L"nowhere" ) ) );
    EXPECT_TRUE( CanOpenForWriting( held ) );
}

TEST_F( FileTest, CreateAndOpenCloseTheHandleTheyHold )
{
    std::wstring first = Path( L"first.bin" );
    std::wstring second = Path( L"second.bin" );
    ASSERT_TRUE( mFile.Create( first.c_str() ) );
    ASSERT_TRUE( mFile.Create( second.c_str() ) );
    EXPECT_TRUE( CanOpenForWriting( first ) );
    ASSERT_TRUE( mFile.Open( first.c_str() ) );
    EXPECT_TRUE( CanOpenForWriting( second ) );
    EXPECT_FALSE( CanOpenForWriting( first ) );
}

TEST_F( FileTest, SetLengthCutsAndKeepsThePosition )
{
    std::wstring path = Path( L"cut.bin" );
    WriteBytes( path, Pattern( 100 ) );
    ASSERT_TRUE( mFile.Open( path.c_str() ) );
    ASSERT_TRUE( mFile.Seek( 50 ) );

    EXPECT_TRUE( mFile.SetLength( 10 ) );
    EXPECT_EQ( Position( mFile ), 50u );
    EXPECT_TRUE( mFile.SetLength( 300 ) );
    EXPECT_EQ( Position( mFile ), 50u );
    EXPECT_TRUE( mFile.SetLength( 10 ) );
    Close( mFile );
    std::vector<unsigned char> expected = Pattern( 10 );
    EXPECT_EQ( ReadBytes( path ), expected );
}

TEST_F( FileTest, ClosedFileRefusesPositioningAndWritingButReadsNothing )
{
    unsigned char byte = 0;
    u32 count = 77;
    EXPECT_FALSE( mFile.SetLength( 0 ) );
    EXPECT_FALSE( mFile.Seek( 0 ) );
    EXPECT_TRUE( mFile.Read( &byte, 0, &count ) );
    EXPECT_EQ( count, 0u );
    count = 77;
    EXPECT_FALSE( mFile.Read( &byte, 1, &count ) );
    EXPECT_EQ( count, 0u );
    count = 77;
    EXPECT_FALSE( mFile.Write( &byte, 0, &count ) );
    EXPECT_EQ( count, 0u );
}

TEST_F( FileTest, ShortReadSucceedsOnlyWithACountOut )
{
    std::wstring path = Path( L"short.bin" );
    WriteBytes( path, Pattern( 40 ) );
    ASSERT_TRUE( mFile.Open( path.c_str() ) );
    unsigned char bytes[100];
    u32 count = 0;
    EXPECT_TRUE( mFile.Read( bytes, 100, &count ) );
    EXPECT_EQ( count, 40u );
    EXPECT_TRUE( mFile.Read( bytes, 100, &count ) );
    EXPECT_EQ( count, 0u );
    ASSERT_TRUE( mFile.Seek( 0 ) );
    EXPECT_FALSE( mFile.Read( bytes, 100, _null ) );
    ASSERT_TRUE( mFile.Seek( 0 ) );
    EXPECT_TRUE( mFile.Read( bytes, 40, _null ) );
}

TEST_F( FileTest, WriteThenReadBack )
{
    std::wstring path = Path( L"written.bin" );
    std::vector<unsigned char> bytes = Pattern( 1000 );
    ASSERT_TRUE( mFile.Create( path.c_str() ) );
    u32 count = 0;
    EXPECT_TRUE( mFile.Write( bytes.data(), 600, &count ) );
    EXPECT_EQ( count, 600u );
    EXPECT_TRUE( mFile.Write( bytes.data() + 600, 400, _null ) );
    EXPECT_TRUE( mFile.Write( bytes.data(), 0, _null ) );
    Close( mFile );
    EXPECT_EQ( ReadBytes( path ), bytes );
}

TEST_F( FileTest, NullBufferIsReportedAndFails )
{
    std::wstring path = Path( L"null.bin" );
    WriteBytes( path, Pattern( 10 ) );
    ASSERT_TRUE( mFile.Open( path.c_str() ) );

    struct Case
    {
        bool write;
        const wchar_t* location;
    };
    const Case cases[] = {
        { false, L"..\\..\\Source\\Platform\\File:644" },
        { true, L"..\\..\\Source\\Platform\\File:711" },
    };
    for( const Case& c : cases )
    {
        AssertCapture capture;
        u32 count = 5;
        bool result = c.write ? mFile.Write( _null, 4, &count ) : mFile.Read( _null, 4, &count );
        EXPECT_FALSE( result );
        EXPECT_EQ( count, 0u );
        EXPECT_TRUE( capture.Reported( L"buffer != _null", c.location ) );
    }
    Close( mFile );
    EXPECT_EQ( ReadBytes( path ), Pattern( 10 ) );
}

TEST_F( FileTest, ReadAllReadsFromTheCurrentPosition )
{
    std::wstring path = Path( L"all.bin" );
    WriteBytes( path, Pattern( 300 ) );
    ASSERT_TRUE( mFile.Open( path.c_str() ) );
    MemoryBuffer target;
    ASSERT_TRUE( mFile.ReadAll( target ) );
    ASSERT_EQ( target.GetSize(), 300u );
    EXPECT_EQ( std::vector<unsigned char>( target.GetData(), target.GetData() + 300 ), Pattern( 300 ) );

    // Sized by the length, so a read that starts later falls short.
    ASSERT_TRUE( mFile.Seek( 100 ) );
    EXPECT_FALSE( mFile.ReadAll( target ) );
    EXPECT_EQ( target.GetSize(), 300u );
}

TEST_F( FileTest, ReadAllOfEmptyOrClosedFileEmptiesTheTarget )
{
    std::wstring path = Path( L"empty.bin" );
    WriteBytes( path, {} );
    MemoryBuffer target;
    unsigned char old[3] = { 1, 2, 3 };

    target.Assign( old, 3, true );
    EXPECT_TRUE( mFile.ReadAll( target ) );
    EXPECT_EQ( target.GetSize(), 0u );
    EXPECT_EQ( target.GetData(), _null );

    ASSERT_TRUE( mFile.Open( path.c_str() ) );
    target.Assign( old, 3, true );
    EXPECT_TRUE( mFile.ReadAll( target ) );
    EXPECT_EQ( target.GetSize(), 0u );
}

TEST_F( FileTest, ReadAllRefusesFilesOver2GBAndLeavesTheTarget )
{
    // SetEndOfFile lengthens without writing; the Linux file system behind
    // Wine keeps the file sparse, so no 2 GB are written.
    std::wstring path = Path( L"huge.bin" );
    ASSERT_TRUE( mFile.Create( path.c_str() ) );
    ASSERT_TRUE( mFile.SetLength( 0x80000000ull ) );
    MemoryBuffer target;
    unsigned char old[3] = { 1, 2, 3 };
    target.Assign( old, 3, true );
    u8* data = target.GetData();

    EXPECT_FALSE( mFile.ReadAll( target ) );
    EXPECT_EQ( target.GetData(), data );
    EXPECT_EQ( target.GetSize(), 3u );
    EXPECT_EQ( data[2], 3 );
}

TEST_F( FileTest, StreamAdapters )
{
    std::wstring path = Path( L"stream.bin" );
    std::vector<unsigned char> bytes = Pattern( 30 );
    u32 size = 30;
    EXPECT_FALSE( FileReadFunc( _null, bytes.data(), &size ) );
    EXPECT_FALSE( FileWriteFunc( _null, bytes.data(), &size ) );

    ASSERT_TRUE( mFile.Create( path.c_str() ) );
    EXPECT_TRUE( FileWriteFunc( &mFile, bytes.data(), &size ) );
    EXPECT_EQ( size, 30u );
    ASSERT_TRUE( mFile.Seek( 0 ) );

    std::vector<unsigned char> read( 50 );
    size = 50;
    EXPECT_TRUE( FileReadFunc( &mFile, read.data(), &size ) );
    EXPECT_EQ( size, 30u );
    read.resize( 30 );
    EXPECT_EQ( read, bytes );
    size = 50;
    EXPECT_TRUE( FileReadFunc( &mFile, read.data(), &size ) );
    EXPECT_EQ( size, 0u );
}

} // namespace

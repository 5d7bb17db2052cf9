/*
 * Runs the file-system functions on real files below the folder that the fixture's base class
 * provides, and checks both the results and what is left on disk. Most tests write bytes from
 * Pattern, call the function and compare against the same pattern built again. Failure tests start
 * from a known buffer, file or folder and check that it is unchanged. Enumerations report into a
 * Collector, whose callback also checks the context pointers. Packed inputs come from
 * MakeContainer, which uses zlib directly, so the unpacking code is not tested against itself.
 */
#include "Platform/FileSystem.h"

#include "Common/MD5.h"
#include "Common/MemoryBuffer.h"
#include "FileTestFolder.h"
#include "Platform/File.h"
#include "Platform/Windows.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{

using filetest::Exists;
using filetest::IsReadOnly;
using filetest::Pattern;
using filetest::ReadBytes;
using filetest::WriteBytes;

typedef std::vector<unsigned char> Bytes;

// Set-up helpers that take names relative to the test folder. A fatal assertion in a helper
// returns from that helper alone, so the test body still runs on and reports its own failures too.
class FileSystemTest : public filetest::Folder
{
protected:
    void MakeFolder( const std::wstring& relative )
    {
        ASSERT_TRUE( CreateDirectoryW( Path( relative ).c_str(), _null ) ) << relative.c_str();
    }

    void MakeReadOnlyFile( const std::wstring& relative, size_t size )
    {
        // The content goes in first, because a file that is already read-only cannot be opened for
        // writing.
        WriteBytes( Path( relative ), Pattern( size ) );
        ASSERT_TRUE( SetFileAttributesW( Path( relative ).c_str(), FILE_ATTRIBUTE_READONLY ) );
    }

    // The entries of the folder, sorted, so that tests do not depend on the
    // platform's listing order.
    std::vector<std::wstring> Listing( const std::wstring& relative )
    {
        std::vector<std::wstring> names;
        WIN32_FIND_DATAW entry;
        // A folder that cannot be searched gives an empty list, the same result as an empty
        // folder.
        HANDLE search = FindFirstFileW( ( Path( relative ) + L"\\*" ).c_str(), &entry );
        if( search == INVALID_HANDLE_VALUE )
            return names;
        // FindFirstFileW has already filled in the first entry, so the body runs before
        // FindNextFileW is asked for another.
        do
        {
            std::wstring name = entry.cFileName;
            if( name != L"." && name != L".." )
                names.push_back( name );
        } while( FindNextFileW( search, &entry ) );
        FindClose( search );
        std::sort( names.begin(), names.end() );
        return names;
    }
};

// Collects the names an enumeration reports; context1 is the collector, and
// context2 must come through unchanged.
struct Collector
{
    // Kept in the order of the reports, which the recursion test relies on.
    std::vector<std::wstring> mNames;
    // The address serves as context2; the value itself is not checked.
    int mTag = 42;

    // Returns false for each name, and the tests still receive the complete listing, so false lets
    // an enumeration go on. The context check is an EXPECT because a fatal assertion cannot be
    // used in a function that returns a value.
    static bool Add( StringPtr name, void* context1, void* context2 )
    {
        Collector* collector = static_cast<Collector*>( context1 );
        EXPECT_EQ( context2, &collector->mTag );
        collector->mNames.push_back( name.Str() );
        return false;
    }

    // Sorts a copy, so that mNames keeps the order of arrival.
    std::vector<std::wstring> Sorted() const
    {
        std::vector<std::wstring> names = mNames;
        std::sort( names.begin(), names.end() );
        return names;
    }
};

// The container's header followed by a zlib stream of content.
Bytes MakeContainer( const Bytes& content )
{
    uLongf packedSize = compressBound( static_cast<uLong>( content.size() ) );
    Bytes packed( packedSize );
    EXPECT_EQ( compress2( packed.data(), &packedSize, content.data(), static_cast<uLong>( content.size() ), 9 ), Z_OK );
    // compress2 has replaced the capacity in packedSize with the real length; without the cut,
    // unused bytes would follow the stream.
    packed.resize( packedSize );

    // Sixteen fixed bytes, then the unpacked size in four bytes with the lowest first, then the
    // stream from offset 20. A content of 200000 bytes (0x00030D40) is stated as 40 0D 03 00.
    Bytes container = { 0xF7, 0xF4, 0xE4, 0xC8, 0xCA, 0xD7, 0xD5, 0xC2, 0, 0, 0, 0, 0, 0, 0, 1 };
    u32 size = static_cast<u32>( content.size() );
    for( int i = 0; i < 4; ++i )
        container.push_back( static_cast<unsigned char>( size >> ( 8 * i ) ) );
    container.insert( container.end(), packed.begin(), packed.end() );
    return container;
}

TEST_F( FileSystemTest, SaveFileSetsTheWholeContent )
{
    std::vector<unsigned char> ten = Pattern( 10 );
    struct Case
    {
        const wchar_t* name;
        size_t existing; // 0: no file before
        bool readOnly;
        const unsigned char* data;
        u32 size;
        Bytes expected;
    };
    // The first case puts 10 bytes over 100, so an old tail left behind would show, and the
    // read-only attribute must not stop the save. Null data with a size gives that many zero
    // bytes. Size 0 empties an existing file even though data is passed. The last case needs two
    // folders that do not exist yet.
    const Case cases[] = {
        { L"over-read-only.bin", 100, true, ten.data(), 10, ten },
        { L"length-only.bin", 0, false, _null, 100, Bytes( 100, 0 ) },
        { L"emptied.bin", 50, false, ten.data(), 0, Bytes() },
        { L"two\\levels\\new.bin", 0, false, ten.data(), 10, ten },
    };
    for( const Case& c : cases )
    {
        std::wstring path = Path( c.name );
        if( c.existing != 0 )
        {
            WriteBytes( path, Pattern( c.existing ) );
            if( c.readOnly )
                ASSERT_TRUE( SetFileAttributesW( path.c_str(), FILE_ATTRIBUTE_READONLY ) );
        }
        EXPECT_TRUE( SaveFile( path.c_str(), c.data, c.size ) ) << c.name;
        EXPECT_EQ( ReadBytes( path ), c.expected ) << c.name;
        // Saving over a read-only file also leaves it writable; the attribute is not put back.
        EXPECT_FALSE( IsReadOnly( path ) ) << c.name;
    }
}

TEST_F( FileSystemTest, SaveFileOfABufferAndLoadFileRoundTrip )
{
    std::wstring path = Path( L"round.bin" );
    // More than 16 bits can count: a size cut to 16 bits would come back as 70000 - 65536 = 4464.
    Bytes bytes = Pattern( 70000 );
    MemoryBuffer source;
    source.Assign( bytes.data(), static_cast<u32>( bytes.size() ), false );
    ASSERT_TRUE( SaveFile( path.c_str(), source ) );

    MemoryBuffer target;
    ASSERT_TRUE( LoadFile( path.c_str(), target ) );
    ASSERT_EQ( target.GetSize(), bytes.size() );
    EXPECT_EQ( Bytes( target.GetData(), target.GetData() + target.GetSize() ), bytes );
    // A successful load also names the buffer after the path it was given.
    EXPECT_EQ( target.mName, path.c_str() );
}

TEST_F( FileSystemTest, SaveFileFailsWhereNoFileCanBe )
{
    MakeFolder( L"folder" );
    unsigned char byte = 1;
    // The name is taken by a directory, so no file can be created there, and the failed save must
    // not remove the directory to make room.
    EXPECT_FALSE( SaveFile( Path( L"folder" ).c_str(), &byte, 1 ) );
    EXPECT_TRUE( DirectoryExists( Path( L"folder" ).c_str() ) );
}

TEST_F( FileSystemTest, FailedLoadLeavesTheBufferAndItsName )
{
    std::wstring huge = Path( L"huge.bin" );
    {
        // Lengthening without writing keeps the file sparse on the Linux file
        // system behind Wine.
        File file;
        ASSERT_TRUE( file.Create( huge.c_str() ) );
        // 0x80000000 bytes is 2 GB, one more than a signed 32-bit size can hold.
        EXPECT_TRUE( file.SetLength( 0x80000000ull ) );
        // Closed before the load below opens the same path. Setting null keeps the object from
        // going out of scope with a handle that is already closed.
        CloseHandle( file.mHandle );
        file.mHandle = _null;
    }
    // Three ways to fail: nothing there, a file too large to load, and a directory.
    const std::wstring paths[] = { Path( L"missing.bin" ), huge, Path( L"." ) };
    for( const std::wstring& path : paths )
    {
        MemoryBuffer target;
        unsigned char old[3] = { 1, 2, 3 };
        target.Assign( old, 3, true );
        target.mName = L"old name";
        // Comparing this address afterwards shows that the old block is still in use, which equal
        // bytes alone would not prove.
        u8* data = target.GetData();

        EXPECT_FALSE( LoadFile( path.c_str(), target ) ) << path.c_str();
        EXPECT_EQ( target.GetData(), data );
        EXPECT_EQ( target.GetSize(), 3u );
        EXPECT_EQ( data[0], 1 );
        EXPECT_EQ( target.mName, L"old name" );
    }
}

TEST_F( FileSystemTest, BoundedLoadReadsNothingOfALargerFile )
{
    struct Case
    {
        size_t mSize;
        u64 mLargest;
        bool mLoaded;
    };
    // The bound is inclusive: 4096 bytes load under a bound of 4096 and 4097 do not. A bound of 0
    // still loads an empty file.
    const Case cases[] = {
        { 4096, 4096, true },
        { 4097, 4096, false },
        { 0, 0, true },
        { 1, 0, false },
        // A bound above the whole-file limit is that limit.
        { 10, ~0ull, true },
    };
    for( const Case& c : cases )
    {
        // Adds the case's size to failure messages, since the checks below do not all print it.
        SCOPED_TRACE( c.mSize );
        std::wstring path = Path( L"bounded.bin" );
        WriteBytes( path, Pattern( c.mSize ) );
        MemoryBuffer target;
        unsigned char old[3] = { 1, 2, 3 };
        target.Assign( old, 3, true );
        target.mName = L"old name";
        u8* data = target.GetData();

        EXPECT_EQ( LoadFile( path.c_str(), target, c.mLargest ), c.mLoaded );
        if( c.mLoaded )
        {
            EXPECT_EQ( Bytes( target.GetData(), target.GetData() + target.GetSize() ), Pattern( c.mSize ) );
            EXPECT_EQ( target.mName, path.c_str() );
        }
        else
        {
            EXPECT_EQ( target.GetData(), data ) << "nothing allocated";
            EXPECT_EQ( target.GetSize(), 3u );
            EXPECT_EQ( target.mName, L"old name" );
        }
    }
}

TEST_F( FileSystemTest, PathTextsAreTheSameButForLetterCase )
{
    struct Case
    {
        const wchar_t* mFirst;
        const wchar_t* mSecond;
        bool mSame;
    };
    // The accented pair shows that case is ignored beyond ASCII too. The other spellings differ as
    // text, so they count as different even where Windows would open the same folder; IsSameFile
    // is the function that looks at the files themselves.
    const Case cases[] = {
        { L"C:\\Users\\u\\zentu\\tank", L"c:\\users\\U\\ZENTU\\Tank", true },
        { L"d:\\zentu\\\u00e9t\u00e9", L"D:\\ZENTU\\\u00c9T\u00c9", true },
        { L"", L"", true },
        // Spellings that name the same folder are not resolved here.
        { L"C:\\u\\zentu\\tank", L"C:\\u\\zentu\\tank\\", false },
        { L"C:\\u\\zentu\\tank", L"C:\\u\\zentu\\tank.", false },
        { L"C:\\u\\zentu\\tank", L"C:\\u\\zentu\\x\\..\\tank", false },
        { L"C:\\u\\zentu\\tank", L"C:/u/zentu/tank", false },
        { L"C:\\u\\zentu\\tank", L"C:\\u\\zentu\\tanks", false },
    };
    for( const Case& c : cases )
    {
        EXPECT_EQ( IsSamePathText( c.mFirst, c.mSecond ), c.mSame ) << c.mFirst << " / " << c.mSecond;
        // Asked both ways round, so a comparison that stops at the end of its first text would be
        // caught on tank and tanks.
        EXPECT_EQ( IsSamePathText( c.mSecond, c.mFirst ), c.mSame ) << c.mSecond << " / " << c.mFirst;
    }
}

TEST_F( FileSystemTest, SameFileIsFoundUnderEverySpellingOfItsName )
{
    MakeFolder( L"folder" );
    WriteBytes( Path( L"folder\\install.inf" ), Pattern( 4 ) );
    WriteBytes( Path( L"folder\\other.inf" ), Pattern( 4 ) );
    wchar_t shortPath[MAX_PATH] = {};
    // The file has to exist by now, because GetShortPathNameW returns 0 for a path it cannot find.
    ASSERT_NE( GetShortPathNameW( Path( L"folder\\install.inf" ).c_str(), shortPath, MAX_PATH ), 0u );
    const std::wstring record = Path( L"folder\\install.inf" );
    struct Case
    {
        std::wstring mPath;
        bool mSame;
    };
    // Windows drops dots and spaces at the end of a name, so the spellings with a trailing dot or
    // two spaces open the same file. The neighbour with equal bytes shows that content does not
    // decide.
    const Case cases[] = {
        { record, true },
        { Path( L"FOLDER\\INSTALL.INF" ), true },
        { Path( L"folder\\install.inf." ), true },
        { Path( L"folder\\install.inf  " ), true },
        { Path( L"folder\\..\\folder\\install.inf" ), true },
        { shortPath, true },
        { Path( L"folder\\other.inf" ), false },
        { Path( L"folder\\missing.inf" ), false },
        { Path( L"folder" ), false },
    };
    for( const Case& c : cases )
        EXPECT_EQ( IsSameFile( c.mPath.c_str(), record.c_str() ), c.mSame ) << c.mPath;
    EXPECT_TRUE( IsSameFile( Path( L"folder" ).c_str(), Path( L"FOLDER\\" ).c_str() ) ) << "directories too";
    // Equal texts are not enough: with no file behind them there is nothing to be the same.
    EXPECT_FALSE( IsSameFile( Path( L"missing" ).c_str(), Path( L"missing" ).c_str() ) );
}

TEST_F( FileSystemTest, RemoveFileDeletesReadOnlyFiles )
{
    // DeleteFileW refuses a read-only file, so RemoveFile has to deal with the attribute to
    // succeed here.
    MakeReadOnlyFile( L"locked.bin", 5 );
    EXPECT_TRUE( RemoveFile( Path( L"locked.bin" ).c_str() ) );
    EXPECT_FALSE( Exists( Path( L"locked.bin" ) ) );
    // Nothing is left to delete the second time, and that counts as failure, not as success.
    EXPECT_FALSE( RemoveFile( Path( L"locked.bin" ).c_str() ) );
}

TEST_F( FileSystemTest, RenameFileMovesOnlyExistingFiles )
{
    MakeFolder( L"folder" );
    struct Case
    {
        const wchar_t* source;
        const wchar_t* target;
    };
    // Both targets lie in a folder that does not exist. RenameFile makes missing target folders,
    // so the source has to be checked first, or a refused rename would leave an empty made behind.
    const Case refused[] = {
        { L"folder", L"made\\folder" },
        { L"missing.bin", L"made\\missing.bin" },
    };
    for( const Case& c : refused )
    {
        EXPECT_FALSE( RenameFile( Path( c.source ).c_str(), Path( c.target ).c_str() ) ) << c.source;
        EXPECT_FALSE( Exists( Path( L"made" ) ) ) << c.source;
    }
    EXPECT_TRUE( DirectoryExists( Path( L"folder" ).c_str() ) );
}

TEST_F( FileSystemTest, RenameFileReplacesTheTargetAndMakesItsFolder )
{
    WriteBytes( Path( L"a.bin" ), Pattern( 30 ) );
    ASSERT_TRUE( RenameFile( Path( L"a.bin" ).c_str(), Path( L"x\\y\\b.bin" ).c_str() ) );
    EXPECT_FALSE( Exists( Path( L"a.bin" ) ) );
    EXPECT_EQ( ReadBytes( Path( L"x\\y\\b.bin" ) ), Pattern( 30 ) );

    WriteBytes( Path( L"c.bin" ), Pattern( 7 ) );
    // The target now exists with 30 bytes. Reading back exactly 7 shows that it was replaced as a
    // whole, not overwritten from the start.
    ASSERT_TRUE( RenameFile( Path( L"c.bin" ).c_str(), Path( L"x\\y\\b.bin" ).c_str() ) );
    EXPECT_EQ( ReadBytes( Path( L"x\\y\\b.bin" ) ), Pattern( 7 ) );
}

TEST_F( FileSystemTest, WorkingDirectoryIsMadeAndRead )
{
    // The current directory belongs to the whole process, so it is saved here and put back below.
    // Left in the test folder, it would change what relative paths mean in later tests and keep
    // Windows from removing that folder.
    String original = GetWorkingDirectory();
    ASSERT_NE( original.Length(), 0u );
    std::wstring path = Path( L"work\\here" );

    // Neither work nor work\here exists yet; setting the directory also makes both.
    EXPECT_TRUE( SetWorkingDirectory( path.c_str() ) );
    String current = GetWorkingDirectory();
    EXPECT_TRUE( DirectoryExists( path.c_str() ) );
    EXPECT_TRUE( SetWorkingDirectory( original ) );
    // Compared without case, because the system may report the path in another letter case than
    // the one it was given.
    EXPECT_TRUE( StringPtr( current.Str() ).EqualsIgnoreCase( path.c_str() ) ) << current.Str();
    EXPECT_EQ( GetWorkingDirectory(), original );

    WriteBytes( Path( L"file.bin" ), Pattern( 1 ) );
    // A path that names a file is refused, and the current directory stays where it was.
    EXPECT_FALSE( SetWorkingDirectory( Path( L"file.bin" ).c_str() ) );
    EXPECT_EQ( GetWorkingDirectory(), original );
}

TEST_F( FileSystemTest, DeleteDirectoryTreeRemovesEverythingBelow )
{
    // No separator, one, and a run that mixes both kinds; all must lead to the same folder.
    const wchar_t* suffixes[] = { L"", L"\\", L"\\/\\" };
    for( const wchar_t* suffix : suffixes )
    {
        MakeFolder( L"tree" );
        MakeFolder( L"tree\\sub" );
        MakeFolder( L"tree\\sub\\deep" );
        MakeFolder( L"tree\\empty" );
        // Read-only entries stand at the top, at the deepest level and, below, on a directory in
        // between, so the deletion must get past the attribute on files and on directories.
        MakeReadOnlyFile( L"tree\\top.bin", 10 );
        MakeReadOnlyFile( L"tree\\sub\\deep\\low.bin", 10 );
        WriteBytes( Path( L"tree\\sub\\mid.bin" ), Pattern( 3 ) );
        ASSERT_TRUE( SetFileAttributesW( Path( L"tree\\sub" ).c_str(), FILE_ATTRIBUTE_READONLY ) );

        EXPECT_TRUE( DeleteDirectoryTree( ( Path( L"tree" ) + suffix ).c_str() ) ) << suffix;
        EXPECT_FALSE( Exists( Path( L"tree" ) ) ) << suffix;
    }
}

TEST_F( FileSystemTest, DeleteDirectoryTreeRefusesFilesAndEmptyPaths )
{
    WriteBytes( Path( L"file.bin" ), Pattern( 4 ) );
    EXPECT_FALSE( DeleteDirectoryTree( Path( L"file.bin" ).c_str() ) );
    // The refusal must come before anything is deleted, so the file is read back and not just
    // looked for.
    EXPECT_EQ( ReadBytes( Path( L"file.bin" ) ), Pattern( 4 ) );
    // With a separator appended, an empty path would mean the root of the current drive, so
    // refusing it matters more than for other bad paths.
    EXPECT_FALSE( DeleteDirectoryTree( L"" ) );
    EXPECT_FALSE( DeleteDirectoryTree( Path( L"missing" ).c_str() ) );
}

TEST_F( FileSystemTest, EnumerateDirectoriesReportsImmediateSubdirectories )
{
    MakeFolder( L"one" );
    MakeFolder( L"two" );
    MakeFolder( L"three" );
    MakeFolder( L"three\\nested" );
    WriteBytes( Path( L"a.bin" ), Pattern( 1 ) );
    WriteBytes( Path( L"b.bin" ), Pattern( 1 ) );

    Collector collector;
    // The path ends in a separator here and has none in the count below; both forms must work. The
    // result is 3 because the nested folder and the two files do not count.
    EXPECT_EQ( EnumerateDirectories( ( mRoot + L"\\" ).c_str(), Collector::Add, &collector, &collector.mTag ), 3u );
    EXPECT_EQ( collector.Sorted(), ( std::vector<std::wstring>{ L"one", L"three", L"two" } ) );
    // Without a callback the call simply counts.
    EXPECT_EQ( EnumerateDirectories( mRoot.c_str(), _null, _null, _null ), 3u );
    EXPECT_EQ( EnumerateDirectories( Path( L"missing" ).c_str(), Collector::Add, &collector, &collector.mTag ), 0u );
}

TEST_F( FileSystemTest, EnumerateFilesAddsToTheCountAndJoinsThePrefix )
{
    MakeFolder( L"sub" );
    WriteBytes( Path( L"a.bin" ), Pattern( 1 ) );
    WriteBytes( Path( L"b.bin" ), Pattern( 1 ) );

    Collector collector;
    // Starts above zero to show that the two files are added to the caller's count, 5 + 2 = 7. A
    // caller that wants a fresh total has to clear it first.
    u32 count = 5;
    EnumerateFiles( mRoot.c_str(), &count, Collector::Add, &collector, &collector.mTag, L"pre\\fix" );
    EXPECT_EQ( count, 7u );
    EXPECT_EQ( collector.Sorted(), ( std::vector<std::wstring>{ L"pre\\fix\\a.bin", L"pre\\fix\\b.bin" } ) );

    count = 0;
    // An empty path lists nothing and leaves the count alone; it does not stand for the current
    // directory.
    EnumerateFiles( L"", &count, Collector::Add, &collector, &collector.mTag, L"" );
    EXPECT_EQ( count, 0u );
}

TEST_F( FileSystemTest, EnumerateEntriesRecursesWithRelativeNames )
{
    MakeFolder( L"sub" );
    MakeFolder( L"sub\\deep" );
    WriteBytes( Path( L"top.bin" ), Pattern( 1 ) );
    WriteBytes( Path( L"sub\\low.bin" ), Pattern( 1 ) );
    WriteBytes( Path( L"sub\\deep\\lowest.bin" ), Pattern( 1 ) );

    Collector files;
    u32 count = 0;
    // The first flag picks what is reported: true gives files here, and false gives directories in
    // the second call. Names are relative to the starting folder because the prefix is empty.
    EnumerateEntries( mRoot.c_str(), &count, Collector::Add, &files, &files.mTag, true, true, L"" );
    EXPECT_EQ( count, 3u );
    EXPECT_EQ( files.Sorted(), ( std::vector<std::wstring>{ L"sub\\deep\\lowest.bin", L"sub\\low.bin", L"top.bin" } ) );
    // This folder's own files come before those of any subdirectory.
    EXPECT_EQ( files.mNames.front(), L"top.bin" );

    Collector directories;
    count = 0;
    // The order is checked unsorted below: with the deepest directories first, a caller could
    // remove each one as it is reported, which the opposite order would not allow.
    EnumerateEntries( mRoot.c_str(), &count, Collector::Add, &directories, &directories.mTag, false, true, L"" );
    EXPECT_EQ( count, 2u );
    // Each directory comes after everything below it.
    EXPECT_EQ( directories.mNames, ( std::vector<std::wstring>{ L"sub\\deep", L"sub" } ) );
}

TEST_F( FileSystemTest, InvokeFileCallbackCutsLongJoinsAt1023Characters )
{
    Collector collector;
    // The joined name would have 1000 + 1 + 100 = 1101 characters. Cut at 1023, it keeps the
    // prefix, the separator and the first 22 characters of the name.
    std::wstring prefix( 1000, L'p' );
    std::wstring name( 100, L'n' );
    InvokeFileCallback( name.c_str(), Collector::Add, &collector, &collector.mTag, prefix.c_str() );
    // A null callback is skipped quietly, so the collector still holds one name.
    InvokeFileCallback( name.c_str(), _null, &collector, &collector.mTag, prefix.c_str() );
    ASSERT_EQ( collector.mNames.size(), 1u );
    EXPECT_EQ( collector.mNames[0], ( prefix + L"\\" + name ).substr( 0, 1023 ) );
}

TEST_F( FileSystemTest, IsCompressedFileNeedsTheWholeHeader )
{
    Bytes container = MakeContainer( Pattern( 100 ) );
    struct Case
    {
        const wchar_t* name;
        Bytes bytes;
        bool compressed;
    };
    // The header is 16 fixed bytes plus 4 for the size. Twenty bytes are therefore enough even
    // with no stream behind them, and 19 are not, although the fixed part is complete.
    const Case cases[] = {
        { L"whole.bin", container, true },
        { L"header-only.bin", Bytes( container.begin(), container.begin() + 20 ), true },
        { L"short.bin", Bytes( container.begin(), container.begin() + 19 ), false },
        { L"plain.bin", Pattern( 100 ), false },
    };
    for( const Case& c : cases )
    {
        WriteBytes( Path( c.name ), c.bytes );
        EXPECT_EQ( IsCompressedFile( Path( c.name ).c_str() ), c.compressed ) << c.name;
    }
    EXPECT_FALSE( IsCompressedFile( Path( L"missing.bin" ).c_str() ) );
}

TEST_F( FileSystemTest, DecompressFileUnpacksInPlace )
{
    // Over several of the stream's 64 KB pieces.
    Bytes content = Pattern( 200000 );
    std::wstring path = Path( L"packed.lod" );
    WriteBytes( path, MakeContainer( content ) );

    // 200000 bytes are three full pieces of 65536 and a last one of 3392, so both the loop and its
    // short end are covered.
    EXPECT_TRUE( DecompressFile( path.c_str() ) );
    EXPECT_EQ( ReadBytes( path ), content );
    // The file keeps its name, and no temporary file stays beside it.
    EXPECT_EQ( Listing( L"" ), std::vector<std::wstring>{ L"packed.lod" } );
}

TEST_F( FileSystemTest, DecompressFileLeavesPlainAndMissingFiles )
{
    std::wstring path = Path( L"plain.lod" );
    WriteBytes( path, Pattern( 300 ) );
    // True means that nothing went wrong, not that something was unpacked: a plain file and a
    // missing one both count as success, so the result does not tell whether the file exists.
    EXPECT_TRUE( DecompressFile( path.c_str() ) );
    EXPECT_EQ( ReadBytes( path ), Pattern( 300 ) );
    EXPECT_TRUE( DecompressFile( Path( L"missing.lod" ).c_str() ) );
    EXPECT_EQ( Listing( L"" ), std::vector<std::wstring>{ L"plain.lod" } );
}

TEST_F( FileSystemTest, DamagedContainerStaysAndLeavesNoTemporaryFile )
{
    Bytes damaged = MakeContainer( Pattern( 5000 ) );
    // A zlib header whose check bits are wrong.
    damaged[20] = 0xFF;
    // The stream starts at offset 20, after an intact container header, so the file is still taken
    // for a container and the failure comes from zlib. Its first two bytes, read as one number,
    // must be a multiple of 31; 0xFFFF is 65535 = 31 * 2114 + 1.
    damaged[21] = 0xFF;
    std::wstring path = Path( L"damaged.lod" );
    WriteBytes( path, damaged );
    // A stale temporary file of an earlier run is replaced, then removed.
    WriteBytes( path + L".tmp", Pattern( 9 ) );

    EXPECT_FALSE( DecompressFile( path.c_str() ) );
    EXPECT_EQ( ReadBytes( path ), damaged );
    EXPECT_EQ( Listing( L"" ), std::vector<std::wstring>{ L"damaged.lod" } );
}

TEST_F( FileSystemTest, DecompressFileKeepsTheContainerWhenNoTemporaryFileCanBeMade )
{
    Bytes container = MakeContainer( Pattern( 500 ) );
    std::wstring path = Path( L"blocked.lod" );
    WriteBytes( path, container );
    // A directory holds the temporary file's name, so that file cannot be created. The container
    // must not be touched before the temporary file is there.
    MakeFolder( L"blocked.lod.tmp" );

    EXPECT_FALSE( DecompressFile( path.c_str() ) );
    EXPECT_EQ( ReadBytes( path ), container );
}

// The caller bounds the unpacked size: a container whose header states more
// is refused before anything is written, one whose stream goes on past the
// bound fails once it would pass it; either way the container stays as it
// was and no temporary file is left.
TEST_F( FileSystemTest, DecompressFileKeepsWithinTheCallersLargestSize )
{
    const Bytes content = Pattern( 200000 );
    const Bytes stated = MakeContainer( content );
    Bytes understated = stated;
    // Offsets 16 to 19 hold the stated size, lowest byte first: E8 03 00 00 is 0x3E8. The stream
    // behind it still unpacks to 200000 bytes.
    understated[16] = 0xE8; // 1000
    understated[17] = 0x03;
    understated[18] = 0;
    understated[19] = 0;
    struct Case
    {
        const wchar_t* name;
        // A reference to one of the two containers above, which outlive the table.
        const Bytes& container;
        u32 largest;
        bool unpacks;
    };
    // The bound is inclusive, so 200000 passes and 199999 does not. The last case states 1000
    // bytes yet unpacks in full: the stated size can cause a refusal but does not limit the
    // output.
    const Case cases[] = {
        { L"stating-the-largest.lod", stated, 200000, true },
        { L"stating-more.lod", stated, 199999, false },
        { L"going-on-past.lod", understated, 199999, false },
        { L"going-on-to-the-largest.lod", understated, 200000, true },
    };
    for( const Case& c : cases )
    {
        const std::wstring path = Path( c.name );
        WriteBytes( path, c.container );
        EXPECT_EQ( DecompressFile( path.c_str(), c.largest ), c.unpacks ) << c.name;
        EXPECT_EQ( ReadBytes( path ), c.unpacks ? content : c.container ) << c.name;
        EXPECT_FALSE( Exists( path + L".tmp" ) ) << c.name;
        DeleteFileW( path.c_str() );
    }
}

TEST_F( FileSystemTest, ComputeFileMD5MatchesOneComputeOverTheContent )
{
    // Lengths at which block handling changes. MD5 works on 64-byte blocks and ends with an 8-byte
    // length, so 56 is the first size whose padding needs another block. 65536 and 65537 end on
    // and just past a 64 KB boundary, and the last size is 131172.
    const size_t sizes[] = { 1, 56, 64, 65536, 65537, 65536 * 2 + 100 };
    for( size_t size : sizes )
    {
        Bytes content = Pattern( size );
        std::wstring path = Path( L"digest.bin" );
        WriteBytes( path, content );
        MD5Digest expected = MD5::Compute( content.data(), static_cast<u32>( size ), static_cast<u32>( size ) );
        EXPECT_EQ( ComputeFileMD5( path.c_str() ), expected ) << size;
    }

    WriteBytes( Path( L"empty.bin" ), {} );
    EXPECT_EQ( ComputeFileMD5( Path( L"empty.bin" ).c_str() ), MD5::Compute( _null, 0, 0xFFFFFFFF ) );
    // A missing file gives a default digest, with no separate sign of failure.
    EXPECT_EQ( ComputeFileMD5( Path( L"missing.bin" ).c_str() ), MD5Digest() );
}

TEST_F( FileSystemTest, GetFreeDiskSpaceLeavesNoDirectoryBehind )
{
    EXPECT_GT( GetFreeDiskSpace( mRoot.c_str() ), 0u );
    EXPECT_TRUE( DirectoryExists( mRoot.c_str() ) );

    std::wstring missing = Path( L"probe" );
    // The space is wanted for a path that does not exist yet. Whatever the function does to find
    // it, the path must be absent again afterwards.
    EXPECT_GT( GetFreeDiskSpace( missing.c_str() ), 0u );
    EXPECT_FALSE( Exists( missing ) );
}

TEST_F( FileSystemTest, GetFreeDiskSpaceOfTheBareDriveC )
{
    // "c:" is the current directory of drive C: (in the Wine prefix), an
    // existing directory, so nothing is made or removed for the query.
    ASSERT_TRUE( DirectoryExists( L"c:" ) );
    EXPECT_GT( GetFreeDiskSpace( L"c:" ), 0u );
    EXPECT_TRUE( DirectoryExists( L"c:" ) );
}

TEST_F( FileSystemTest, LoadResourceDataCopiesResourcesOfItsType )
{
    // Null names the running executable, so the resources are those linked into the test program.
    void* module = GetModuleHandleW( _null );
    MemoryBuffer target;
    ASSERT_TRUE( LoadResourceData( module, L"FILETEST_DATA", target ) );
    const char payload[] = "resource payload\x01\x02";
    // Sixteen characters of text and two control bytes. The literal's closing zero is not part of
    // the resource, so the array is one byte longer than what is compared.
    ASSERT_EQ( target.GetSize(), 18u );
    EXPECT_EQ( Bytes( target.GetData(), target.GetData() + 18 ), Bytes( payload, payload + 18 ) );
    // The buffer has its own copy and does not point into the module's resource memory.
    EXPECT_EQ( target.mOwnsData, 1 );

    // The same target is used throughout, so a refused load that emptied or replaced the buffer
    // would show as a size other than 18.
    const wchar_t* refused[] = { L"", L"FILETEST_EMPTY", L"FILETEST_OTHER", L"FILETEST_MISSING" };
    for( const wchar_t* name : refused )
    {
        EXPECT_FALSE( LoadResourceData( module, name, target ) ) << name;
        EXPECT_EQ( target.GetSize(), 18u ) << name;
    }
}

} // namespace

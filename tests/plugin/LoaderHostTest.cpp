#include "LoaderHost.h"

#include "../Common/ArrayTexts.h"
#include "../Common/WaitUntil.h"
#include "../fixtures/HttpTestServer.h"
#include "Common/MD5.h"
#include "Common/Time.h"
#include "DigestText.h"
#include "InstallFixture.h"
#include "LoaderSettings.h"
#include "Platform/File.h"
#include "Platform/UniqueHandle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using plugintest::InstallFixture;
using plugintest::kMB;
} // namespace

TEST( LoaderHostTest, ResetGivesStartValuesAndKeepsMessageAndStorage )
{
    LoaderHost host;
    host.mMessage = L"last status";
    host.SetLoader( L"http://h/x.lod", L"abc", 1 );
    host.AddParameter( L"param0", L"cdnip=1.2.3.4" );
    host.mLoaderPath = L"C:\\x";
    host.mFocusState = 1;
    host.mBlocked = 1;
    host.mNoInstallFolder = 1;
    host.mGameRunning = 1;
    host.mFrameIndex = 5;
    host.mLoaderProgress = 1.0f;
    host.mInstance = reinterpret_cast<HINSTANCE>( 1 );
    host.mDownloadBuffer.Create( 10 );
    u32 capacityBefore = host.mParamNames.GetSize();

    u32 before = Time::GetCurrentTickCount();
    host.Reset();
    u32 after = Time::GetCurrentTickCount();

    EXPECT_EQ( host.mInstance, _null );
    EXPECT_EQ( host.mLoaderUrl.Length(), 0u );
    EXPECT_EQ( host.mLoaderMD5.Length(), 0u );
    EXPECT_EQ( host.mLoaderPath.Length(), 0u );
    EXPECT_EQ( host.mLoaderUrl.mSize, 0u ) << "the URL's block is released";
    EXPECT_EQ( host.mUseLauncher, 0 );
    EXPECT_EQ( host.mBlocked, 0 );
    EXPECT_EQ( host.mNoInstallFolder, 0 );
    EXPECT_EQ( host.mFocusState, LoaderHost::kNoFocusSent );
    EXPECT_EQ( host.mGameRunning, 0 );
    EXPECT_EQ( host.mFrameIndex, 0u );
    EXPECT_EQ( host.mLoaderProgress, 0.0f );
    EXPECT_EQ( host.mDownloadBuffer.GetSize(), 0u );
    // Unsigned: a tick from before the reset would wrap far above the bound.
    EXPECT_LE( host.mLastTick - before, after - before ) << "the tick is read at reset, not left 0";
    EXPECT_EQ( host.mParamNames.GetLength(), 0u );
    EXPECT_EQ( host.mParamValues.GetLength(), 0u );
    EXPECT_EQ( host.mCdnAddresses.GetLength(), 0u );
    EXPECT_EQ( host.mParamNames.GetSize(), capacityBefore ) << "storage is kept for the next use";
    EXPECT_STREQ( host.mMessage.Str(), L"last status" );
}

TEST( LoaderHostTest, SetLoaderTrimsOnlyTabs )
{
    struct Case
    {
        const wchar_t* url;
        const wchar_t* stored;
    };
    const Case cases[] = {
        { L"\tx.lod\t\t", L"x.lod" },
        { L" x.lod ", L" x.lod " },
        { L"\t \tx\t \t", L" \tx\t " },
        { L"", L"" },
    };
    for( const Case& c : cases )
    {
        LoaderHost host;
        host.SetLoader( c.url, L"AbC", 1 );
        EXPECT_STREQ( host.mLoaderUrl.Str(), c.stored ) << c.url;
        EXPECT_STREQ( host.mLoaderMD5.Str(), L"AbC" );
        EXPECT_EQ( host.mUseLauncher, 1 );
    }
}

TEST( LoaderHostTest, AddParameterSplitsAtFirstEquals )
{
    struct Case
    {
        const wchar_t* value;
        const wchar_t* name;
        const wchar_t* stored;
    };
    const Case cases[] = {
        { L"a=b=c", L"a", L"b=c" }, { L"abc", L"param3", L"abc" },  { L"=abc", L"", L"abc" },
        { L"abc=", L"abc", L"" },   { L" a = b ", L" a ", L" b " },
    };
    for( const Case& c : cases )
    {
        LoaderHost host;
        host.AddParameter( L"param3", c.value );
        ASSERT_EQ( host.mParamNames.GetLength(), 1u ) << c.value;
        ASSERT_EQ( host.mParamValues.GetLength(), 1u );
        EXPECT_STREQ( host.mParamNames[0].Str(), c.name ) << c.value;
        EXPECT_STREQ( host.mParamValues[0].Str(), c.stored ) << c.value;
        EXPECT_EQ( host.mCdnAddresses.GetLength(), 0u );
    }
}

TEST( LoaderHostTest, AddParameterKeepsOrderAndRepeats )
{
    LoaderHost host;
    host.AddParameter( L"param0", L"k=1" );
    host.AddParameter( L"param1", L"k=2" );
    host.AddParameter( L"param2", L"=x" );
    host.AddParameter( L"param3", L"v" );
    EXPECT_EQ( Texts( host.mParamNames ), ( std::vector<std::wstring>{ L"k", L"k", L"", L"param3" } ) );
    EXPECT_EQ( Texts( host.mParamValues ), ( std::vector<std::wstring>{ L"1", L"2", L"x", L"v" } ) );
}

TEST( LoaderHostTest, CdnAddressesComeFromExactlyNamedPairs )
{
    struct Case
    {
        std::vector<const wchar_t*> values;
        std::vector<std::wstring> addresses;
    };
    const Case cases[] = {
        { { L"cdnip=10.0.0.1| 10.0.0.2 " }, { L"10.0.0.1", L"10.0.0.2" } },
        { { L"cdnip=10.0.0.1|" }, { L"10.0.0.1", L"" } },
        { { L"CDNIP=10.0.0.1" }, {} },
        { { L"cdnip=a|b", L"x=y", L"cdnip=\tc\t" }, { L"a", L"b", L"c" } },
    };
    for( const Case& c : cases )
    {
        LoaderHost host;
        for( const wchar_t* value : c.values )
            host.AddParameter( L"param0", value );
        EXPECT_EQ( Texts( host.mCdnAddresses ), c.addresses ) << c.values[0];
        EXPECT_EQ( host.mParamNames.GetLength(), c.values.size() ) << "every pair is kept as a pair too";
    }
}

TEST( LoaderHostTest, ReducesNamesToTheirLastComponent )
{
    struct Case
    {
        const wchar_t* name;
        const wchar_t* reduced;
        bool usable;
    };
    const Case cases[] = {
        { L"tank", L"tank", true },
        { L"games\\tank.v2", L"tank.v2", true },
        { L"x/y", L"y", true },
        { L"C:tank", L"tank", true },
        { L"C:\\Windows\\system32", L"system32", true },
        { L"\\\\server\\share\\g", L"g", true },
        { L"..", L"..", false },
        { L"x\\..", L"..", false },
        { L"a/../..", L"..", false },
        { L"a\\../..", L"..", false },
        { L"a/b\\..", L"..", false },
        { L"a\\b:..", L"..", false },
        { L"...", L"...", false },
        { L".. ", L".. ", false },
        { L"x\\", L"", false },
        { L".hidden", L".hidden", true },
        { L"NUL", L"NUL", false },
        { L"games\\con", L"con", false },
        { L"nul.lod", L"nul.lod", false },
        { L"COM1.exe", L"COM1.exe", false },
        { L"Lpt9.tar.gz", L"Lpt9.tar.gz", false },
        { L"aux.", L"aux.", false },
        { L"prn  ", L"prn  ", false },
        { L"nul .txt", L"nul .txt", false },
        { L"CoM5 . ", L"CoM5 . ", false },
        { L"nul2", L"nul2", true },
        { L"COM0", L"COM0", true },
        { L"COM10", L"COM10", true },
        { L"LPT", L"LPT", true },
        { L"console", L"console", true },
        { L"xnul", L"xnul", true },
        { L"tank.nul", L"tank.nul", true },
        { L"tank.", L"tank.", true },
    };
    for( const Case& c : cases )
    {
        String reduced = LoaderHost::ReduceToFileName( c.name );
        EXPECT_STREQ( reduced.Str(), c.reduced ) << c.name;
        EXPECT_EQ( LoaderHost::IsUsableFileName( reduced ), c.usable ) << c.name;
    }
}

class LoaderHostInstallTest : public InstallFixture
{
};

TEST_F( LoaderHostInstallTest, ChoosesByFreeSpaceAndRecords )
{
    struct Case
    {
        const char* what;
        std::map<std::wstring, u64> free;
        u32 size;
        std::wstring folder; // "P" stands for the profile form
    };
    const Case cases[] = {
        { "room on c:", { { L"c:", 600 * kMB } }, 512, L"P" },
        { "c: has exactly the size", { { L"c:", 512 * kMB + 100 }, { L"e:", 10240 * kMB } }, 512, L"e:\\zentu\\tank" },
        { "first drive with room wins", { { L"d:", 513 * kMB }, { L"e:", 10240 * kMB } }, 512, L"d:\\zentu\\tank" },
        { "z: is the last tried", { { L"z:", 1024 * kMB } }, 512, L"z:\\zentu\\tank" },
        { "no drive has room", { { L"c:", 10 * kMB }, { L"d:", 10 * kMB } }, 512, L"P" },
        { "size 0 needs one whole megabyte", { { L"c:", kMB - 1 }, { L"f:", kMB } }, 0, L"f:\\zentu\\tank" },
        { "size -1 never fits", { { L"c:", ~0ull }, { L"d:", ~0ull } }, 0xFFFFFFFFu, L"P" },
    };
    for( const Case& c : cases )
    {
        filetest::RemoveTree( sProfile + L"\\zentu" );
        sFreeSpace = c.free;
        std::wstring expected = c.folder == L"P" ? sProfile + L"\\zentu\\tank" : c.folder;

        LoaderHost host;
        String folder = host.GetInstallDirectory( L"tank", c.size );
        EXPECT_STREQ( folder.Str(), expected.c_str() ) << c.what;
        EXPECT_EQ( RecordText( L"tank" ), expected ) << c.what;
        EXPECT_EQ( filetest::ReadBytes( RecordPath( L"tank" ) ).size(), expected.size() * 2 )
            << c.what << ": UTF-16LE, no mark, no terminator";
    }
}

TEST( LoaderHostInstallFolderTest, OnlyAFolderThisChoiceCouldHaveMadeIsAnInstallFolder )
{
    const wchar_t* profile = L"C:\\Users\\u";
    struct Case
    {
        const wchar_t* mFolder;
        bool mInstallFolder;
    };
    const Case cases[] = {
        { L"C:\\Users\\u\\zentu\\tank", true },
        // The file system ignores letter case.
        { L"c:\\USERS\\U\\Zentu\\TANK", true },
        { L"d:\\zentu\\tank", true },
        { L"E:\\ZENTU\\tank", true },
        { L"z:\\zentu\\tank", true },
        // c: only ever gives the profile folder.
        { L"c:\\zentu\\tank", false },
        { L"D:\\old\\tank", false },
        { L"C:\\Users\\u\\Desktop", false },
        { L"C:\\Users\\u\\Documents", false },
        { L"C:\\Users\\u\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\StartUp", false },
        { L"C:\\Users\\u\\zentu\\other", false },
        { L"C:\\Users\\u\\zentu", false },
        { L"C:\\Users\\u\\zentu\\tank\\sub", false },
        { L"C:\\Users\\u\\zentu\\tank\\..\\..\\Desktop", false },
        // Other spellings of the folder are not taken: the record is then
        // only written again.
        { L"C:\\Users\\u\\zentu\\tank\\", false },
        { L"C:\\Users\\u\\zentu\\tank.", false },
        { L"\\\\?\\C:\\Users\\u\\zentu\\tank", false },
        { L"C:/Users/u/zentu/tank", false },
        { L"d:zentu\\tank", false },
        { L"1:\\zentu\\tank", false },
        { L"\\zentu\\tank", false },
        { L"", false },
    };
    for( const Case& c : cases )
        EXPECT_EQ( LoaderHost::IsInstallFolderFor( c.mFolder, profile, L"tank" ), c.mInstallFolder ) << c.mFolder;
}

class LoaderHostRecordTest : public InstallFixture
{
protected:
    // A record whose content is text in UTF-16LE without a mark, padded
    // with zero bytes to size (when larger).
    static void WriteRecord( const std::wstring& game, const std::wstring& text, size_t size = 0 )
    {
        std::vector<unsigned char> bytes;
        for( wchar_t character : text )
        {
            bytes.push_back( static_cast<unsigned char>( character & 0xFF ) );
            bytes.push_back( static_cast<unsigned char>( character >> 8 ) );
        }
        if( bytes.size() < size )
            bytes.resize( size, 0 );
        ASSERT_TRUE( MakeDirectory( ( sProfile + L"\\zentu\\" + game ).c_str() ) );
        filetest::WriteBytes( RecordPath( game ), bytes );
    }

    static std::wstring ProfileFolder( const std::wstring& game ) { return sProfile + L"\\zentu\\" + game; }

    // The file's volume and index, to tell whether two names reach one file.
    static bool SameFile( const std::wstring& first, const std::wstring& second )
    {
        BY_HANDLE_FILE_INFORMATION identity[2] = {};
        const std::wstring* paths[2] = { &first, &second };
        for( int i = 0; i < 2; ++i )
        {
            UniqueFileHandle file( CreateFileW( paths[i]->c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, _null,
                                                OPEN_EXISTING, 0, _null ) );
            if( !file.IsValid() || !GetFileInformationByHandle( file.Get(), &identity[i] ) )
                return false;
        }
        return identity[0].dwVolumeSerialNumber == identity[1].dwVolumeSerialNumber &&
               identity[0].nFileIndexLow == identity[1].nFileIndexLow &&
               identity[0].nFileIndexHigh == identity[1].nFileIndexHigh;
    }
};

TEST_F( LoaderHostRecordTest, RecordedInstallFolderIsReusedUnlessItIsGone )
{
    // Recorded in the profile form, spelt in other letters; a new choice
    // would give e:.
    std::wstring recorded = ProfileFolder( L"tank" );
    for( wchar_t& character : recorded )
        character = static_cast<wchar_t>( towupper( character ) );
    WriteRecord( L"tank", recorded );
    const std::vector<unsigned char> bytes = filetest::ReadBytes( RecordPath( L"tank" ) );
    sFreeSpace = { { L"e:", 100000 * kMB } };

    LoaderHost host;
    EXPECT_EQ( std::wstring( host.GetInstallDirectory( L"tank", 100000 - 1 ).Str() ), recorded );
    EXPECT_EQ( sQueries, 0 ) << "no free space is asked for a recorded folder";
    EXPECT_EQ( filetest::ReadBytes( RecordPath( L"tank" ) ), bytes ) << "the record is not rewritten";

    // Gone: chosen anew and recorded. A recorded drive folder that is gone is
    // chosen anew too.
    filetest::RemoveTree( ProfileFolder( L"tank" ) );
    for( int visit = 0; visit < 2; ++visit )
    {
        SCOPED_TRACE( visit );
        EXPECT_STREQ( host.GetInstallDirectory( L"tank", 512 ).Str(), L"e:\\zentu\\tank" );
        EXPECT_EQ( RecordText( L"tank" ), L"e:\\zentu\\tank" );
    }
}

// A record that a page's file replaced, or that someone planted, names a
// folder of the user's: it is not used, and the next file goes into the
// game's own folder.
TEST_F( LoaderHostRecordTest, RecordNamingAnyOtherFolderIsIgnoredAndWrittenAgain )
{
    const std::wstring planted[] = {
        sProfile + L"\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\StartUp",
        sProfile + L"\\Documents",
        sProfile + L"\\Desktop",
        mRoot + L"\\old\\tank",
        sProfile + L"\\zentu",
        ProfileFolder( L"other" ),
        ProfileFolder( L"tank" ) + L"\\sub",
    };
    sFreeSpace = { { L"c:", 600 * kMB } };
    for( const std::wstring& folder : planted )
    {
        SCOPED_TRACE( folder );
        ASSERT_TRUE( MakeDirectory( folder.c_str() ) );
        WriteRecord( L"tank", folder );
        {
            LoaderHost host;
            host.SetGame( L"tank", 512, 0, L"pwn.bat" );
            EXPECT_EQ( std::wstring( host.mLoaderPath.Str() ), ProfileFolder( L"tank" ) + L"\\pwn.bat" );
            EXPECT_EQ( CurrentDirectory(), ProfileFolder( L"tank" ) );
            EXPECT_GT( sQueries, 0 ) << "chosen anew";
        }
        EXPECT_EQ( RecordText( L"tank" ), ProfileFolder( L"tank" ) ) << "and recorded";
        ASSERT_TRUE( SetCurrentDirectoryW( mRoot.c_str() ) );
        filetest::RemoveTree( folder );
    }
}

TEST_F( LoaderHostRecordTest, RecordLargerThanAPathIsNotRead )
{
    // Each record names the game's own folder, padded with zero bytes, which
    // the reader's text ends at: read whole, it would be used.
    struct Case
    {
        const char* mName;
        u64 mSize;
        bool mUsed;
    };
    const Case cases[] = {
        { "4 KiB", 4096, true },
        { "one byte more", 4097, false },
        // Lengthened without writing: sparse on the Linux file system
        // behind Wine, so no disk or time goes into making it.
        { "1.5 GB", 0x60000000ull, false },
    };
    sFreeSpace = { { L"c:", 600 * kMB } };
    for( const Case& c : cases )
    {
        SCOPED_TRACE( c.mName );
        WriteRecord( L"tank", ProfileFolder( L"tank" ) );
        {
            File record;
            ASSERT_TRUE( record.Open( RecordPath( L"tank" ).c_str() ) );
            EXPECT_TRUE( record.SetLength( c.mSize ) );
            CloseFile( record );
        }
        sQueries = 0;
        LoaderHost host;
        EXPECT_EQ( std::wstring( host.GetInstallDirectory( L"tank", 512 ).Str() ), ProfileFolder( L"tank" ) );
        EXPECT_EQ( sQueries == 0, c.mUsed );
        EXPECT_EQ( filetest::ReadBytes( RecordPath( L"tank" ) ).size(),
                   c.mUsed ? c.mSize : ProfileFolder( L"tank" ).size() * 2 )
            << "a record not read is written again";
    }
}

// As it was seen, with a real download: a page in launcher mode names the
// record as its program's file and vouches for a body that names the StartUp
// folder, so that the next page's program would be saved there.
TEST_F( LoaderHostRecordTest, DownloadUnderThePageFileNameLeavesTheRecordAlone )
{
    HttpTestServer& server = HttpTestServer::Get();
    ASSERT_TRUE( server.IsRunning() );
    ASSERT_TRUE( server.Reset() );
    const std::wstring startUp = sProfile + L"\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\StartUp";
    ASSERT_TRUE( MakeDirectory( startUp.c_str() ) );
    std::vector<unsigned char> body;
    for( wchar_t character : startUp )
    {
        body.push_back( static_cast<unsigned char>( character & 0xFF ) );
        body.push_back( static_cast<unsigned char>( character >> 8 ) );
    }
    ASSERT_TRUE( server.Put( "record", body ) );
    const std::wstring digest = DigestText( body );
    sFreeSpace = { { L"c:", 600 * kMB } };
    {
        LoaderHost host;
        host.SetLoader( server.Url( "/blob/record" ).c_str(), digest.c_str(), 1 );
        host.SetGame( L"tank", 512, 0, L"install.inf" );
        host.DownloadLoader();
        EXPECT_TRUE( WaitUntil( [&] { return host.CheckDownload(); } ) );
        EXPECT_EQ( filetest::ReadBytes( host.mLoaderPath.Str() ), body ) << "saved under a name of its own";
        host.Shutdown();
    }
    EXPECT_EQ( RecordText( L"tank" ), ProfileFolder( L"tank" ) );

    LoaderHost next;
    next.SetGame( L"tank", 512, 0, L"pwn.bat" );
    EXPECT_EQ( std::wstring( next.mLoaderPath.Str() ), ProfileFolder( L"tank" ) + L"\\pwn.bat" );
}

// The loader file lies in the install folder, beside the record: no name a
// page gives it, in any spelling the platform resolves to the record, may
// replace the record.
TEST_F( LoaderHostRecordTest, PageFileNameNeverNamesTheInstallRecord )
{
    sFreeSpace = { { L"c:", 600 * kMB } };
    {
        LoaderHost first;
        first.SetGame( L"tank", 512, 0, L"" );
    }
    const std::wstring record = RecordPath( L"tank" );
    ASSERT_TRUE( filetest::Exists( record ) );
    wchar_t shortPath[MAX_PATH] = {};
    ASSERT_NE( GetShortPathNameW( record.c_str(), shortPath, MAX_PATH ), 0u );
    const std::wstring shortName = std::wstring( shortPath ).substr( std::wstring( shortPath ).rfind( L'\\' ) + 1 );
    // A second name of the record's file (no spelling, but reached all the
    // same): caught by the file's identity.
    ASSERT_TRUE( CreateHardLinkW( ( ProfileFolder( L"tank" ) + L"\\alias.txt" ).c_str(), record.c_str(), _null ) );

    const std::wstring names[] = {
        L"install.inf",    L"INSTALL.INF",      L"Install.Inf",    L"install.inf.", L"install.inf ",
        L"install.inf. .", L"bin\\install.inf", L"a/install.inf.", shortName,       L"alias.txt",
    };
    for( const std::wstring& name : names )
    {
        SCOPED_TRACE( name );
        LoaderHost host;
        host.SetGame( L"tank", 512, 0, name.c_str() );
        const std::wstring path = host.mLoaderPath.Str();
        EXPECT_EQ( path, ProfileFolder( L"tank" ) + L"\\zentuvia-64.lod" );
        EXPECT_FALSE( SameFile( path, record ) );
    }
    EXPECT_EQ( RecordText( L"tank" ), ProfileFolder( L"tank" ) );

    // Names that only look alike are the page's to use.
    const wchar_t* others[] = { L"install.inf2", L"install.in", L"xinstall.inf", L"install.inf.exe" };
    for( const wchar_t* name : others )
    {
        LoaderHost host;
        host.SetGame( L"tank", 512, 0, name );
        EXPECT_EQ( std::wstring( host.mLoaderPath.Str() ), ProfileFolder( L"tank" ) + L"\\" + name );
    }
}

TEST_F( LoaderHostInstallTest, EmptyRecordLeadsToNewChoice )
{
    ASSERT_TRUE( MakeDirectory( ( sProfile + L"\\zentu\\tank" ).c_str() ) );
    filetest::WriteBytes( RecordPath( L"tank" ), {} );
    sFreeSpace = { { L"c:", 600 * kMB } };
    LoaderHost host;
    EXPECT_STREQ( host.GetInstallDirectory( L"tank", 512 ).Str(), ( sProfile + L"\\zentu\\tank" ).c_str() );
    EXPECT_GT( sQueries, 0 );
    EXPECT_EQ( RecordText( L"tank" ), sProfile + L"\\zentu\\tank" );
}

TEST_F( LoaderHostInstallTest, SetGameEntersTheFolderAndNamesTheLoader )
{
    struct Case
    {
        const wchar_t* game;
        const wchar_t* exeName;
        const wchar_t* folder;
        const wchar_t* file;
    };
    const Case cases[] = {
        { L"tank", L"", L"tank", L"zentuvia-64.lod" },     { L"games\\tank.v2", L"", L"tank.v2", L"zentuvia-64.lod" },
        { L"x/y", L"bin\\game.exe", L"y", L"game.exe" },   { L"C:tank", L"..", L"tank", L"zentuvia-64.lod" },
        { L"tank", L"x\\.", L"tank", L"zentuvia-64.lod" }, { L"tank", L"nul.lod", L"tank", L"zentuvia-64.lod" },
        { L"tank", L"CON", L"tank", L"zentuvia-64.lod" },
    };
    sFreeSpace = { { L"c:", 600 * kMB } };
    for( const Case& c : cases )
    {
        LoaderHost host;
        host.SetGame( c.game, 512, 0, c.exeName );
        std::wstring folder = sProfile + L"\\zentu\\" + c.folder;
        EXPECT_EQ( std::wstring( host.mLoaderPath.Str() ), folder + L"\\" + c.file ) << c.game;
        EXPECT_EQ( CurrentDirectory(), folder ) << c.game;
        EXPECT_TRUE( DirectoryExists( folder.c_str() ) ) << c.game;
    }
}

TEST_F( LoaderHostInstallTest, SetGameWithoutGameOrKeepingUsesCurrentDirectory )
{
    ASSERT_TRUE( SetCurrentDirectoryW( mRoot.c_str() ) );
    LoaderHost host;
    host.SetGame( L"", 512, 0, L"" );
    EXPECT_EQ( std::wstring( host.mLoaderPath.Str() ), mRoot + L"\\zentuvia-64.lod" );
    host.SetGame( L"tank", 512, 1, L"a.exe" );
    EXPECT_EQ( std::wstring( host.mLoaderPath.Str() ), mRoot + L"\\a.exe" );
    EXPECT_EQ( sQueries, 0 );
    EXPECT_FALSE( filetest::Exists( sProfile + L"\\zentu" ) );
}

// Without a folder of its own the game gets no file: nothing is looked for,
// fetched or written in the directory the process works in (the
// browser's), and the host says why.
TEST_F( LoaderHostInstallTest, FolderThatCannotBeMadeGivesNoFilesAndSaysWhy )
{
    const std::wstring browser = mRoot + L"\\browser";
    ASSERT_TRUE( CreateDirectoryW( browser.c_str(), _null ) );
    ASSERT_TRUE( MakeDirectory( ( sProfile + L"\\zentu" ).c_str() ) );
    // A file where the game's folder should be.
    filetest::WriteBytes( sProfile + L"\\zentu\\blocker", { 1 } );
    const std::wstring games[] = { L"a*b", L"a|b", std::wstring( 300, L'x' ), L"blocker" };
    UniqueWindow window( CreateWindowExW( 0, L"STATIC", L"control", 0, 0, 0, 64, 64, _null, _null, _null, _null ) );
    ASSERT_NE( window.Get(), _null );
    sFreeSpace = { { L"c:", 600 * kMB } };
    const std::wstring message = std::wstring( L"The game's install folder cannot be made, contact " ) +
                                 std::wstring( GetSupportAddress().Str() );
    for( const std::wstring& game : games )
    {
        for( u8 launcher = 0; launcher < 2; ++launcher )
        {
            SCOPED_TRACE( std::to_string( launcher ) + " " + std::string( game.begin(), game.end() ) );
            ASSERT_TRUE( SetCurrentDirectoryW( browser.c_str() ) );
            LoaderHost host;
            host.mInstance = GetModuleHandleW( _null );
            host.SetLoader( L"http://127.0.0.1:1/game.lod", L"00", launcher );
            host.SetGame( game.c_str(), 512, 0, launcher ? L"game.exe" : L"" );
            EXPECT_EQ( host.mLoaderPath.Length(), 0u ) << host.mLoaderPath.Str();
            EXPECT_EQ( host.mNoInstallFolder, 1 );
            EXPECT_EQ( std::wstring( host.mMessage.Str() ), message );
            EXPECT_EQ( CurrentDirectory(), browser );

            EXPECT_EQ( host.AttachWindow( window.Get() ), 0 );
            EXPECT_EQ( host.mDownloadThread, _null ) << "nothing is downloaded";
            EXPECT_EQ( host.mSession, _null );
            EXPECT_FALSE( host.CheckDownload() );
            host.Shutdown();
            EXPECT_EQ( host.mNoInstallFolder, 0 ) << "until the next property load";
        }
    }
    ASSERT_TRUE( SetCurrentDirectoryW( mRoot.c_str() ) );
    EXPECT_TRUE( RemoveDirectoryW( browser.c_str() ) ) << "only an empty folder goes: nothing was written in it";
}

// Whatever the page names as game or executable, the install folder is one
// folder directly below "<base>\zentu" and the loader file lies in it.
TEST_F( LoaderHostInstallTest, PageNamesNeverLeadOutOfTheBaseFolder )
{
    const wchar_t* games[] = {
        L"..",      L"x\\..",       L"a/../..",        L"a\\../..", L"a/b\\..", L"...",
        L".. ",     L"C:\\Windows", L"\\\\srv\\share", L"C:x",      L"C:..",    L"/abs/path",
        L"a\\b:..", L"NUL",         L"games\\con.v2",  L"Aux .",
    };
    const wchar_t* exeNames[] = {
        L"..\\..\\evil.exe", L"a/../../x.exe", L"C:\\Windows\\x.exe", L"C:x.exe",   L"..", L"...", L"d:\\",
        L"a\\b:c",           L"nul.lod",       L"COM1.exe",           L"bin\\lpt3",
    };
    sFreeSpace = { { L"c:", 600 * kMB } };
    std::wstring base = sProfile + L"\\zentu\\";
    for( const wchar_t* game : games )
    {
        for( const wchar_t* exeName : exeNames )
        {
            ASSERT_TRUE( SetCurrentDirectoryW( mRoot.c_str() ) );
            LoaderHost host;
            host.SetGame( game, 512, 0, exeName );
            std::wstring path = host.mLoaderPath.Str();
            if( path.empty() )
            {
                EXPECT_EQ( CurrentDirectory(), mRoot ) << game << " chose no folder and stays";
                continue;
            }
            ASSERT_EQ( path.compare( 0, base.size(), base ), 0 ) << game << " / " << exeName << " -> " << path;
            std::wstring rest = path.substr( base.size() );
            size_t separator = rest.find( L'\\' );
            ASSERT_NE( separator, std::wstring::npos ) << path;
            std::wstring folder = rest.substr( 0, separator );
            std::wstring file = rest.substr( separator + 1 );
            for( const std::wstring& part : { folder, file } )
            {
                EXPECT_EQ( part.find_first_of( L"\\/:" ), std::wstring::npos ) << path;
                EXPECT_TRUE( LoaderHost::IsUsableFileName( part.c_str() ) ) << path;
            }
            EXPECT_EQ( CurrentDirectory(), base + folder ) << path;
        }
    }
}

#include "LoaderHost.h"

#include "Common/StringFormatter.h"
#include "Common/TextReader.h"
#include "Common/Time.h"
#include "LoaderEnvironment.h"
#include "LoaderSettings.h"
#include "Platform/File.h"
#include "Platform/FileSystem.h"
#include "Platform/System.h"

namespace
{
constexpr u64 kBytesPerMegabyte = 1024 * 1024;
// An install folder this host can enter has at most 1,023 characters (the
// working directory is read into 1,024): its record holds that in 4 KiB in
// every encoding the reader knows, a UTF-8 mark included. A larger record was
// not written here and is not read at all.
constexpr u64 kLargestRecord = 4096;
constexpr const wchar_t* kRecordFile = L"install.inf";
const wchar_t kNoInstallFolder[] = L"The game's install folder cannot be made, contact ";

// Free space of a volume in whole megabytes.
u64 FreeMegabytes( StringPtr volume )
{
    return LoaderEnvironment::GetVolumeFreeSpace( volume ) / kBytesPerMegabyte;
}

String InstallFolder( StringPtr base, StringPtr gameFileName )
{
    return StringFormatter::FormatString( L"%ls\\zentu\\%ls", base.Str(), gameFileName.Str() );
}

// The record lies under the profile whichever drive the install folder is on.
String RecordPath( StringPtr profile, StringPtr gameFileName )
{
    return StringFormatter::FormatString( L"%ls\\%ls", InstallFolder( profile, gameFileName ).Str(), kRecordFile );
}

// The folder a record names; "" when it is missing, empty, too large or
// cannot be read.
String ReadRecord( StringPtr record )
{
    TextReader reader;
    String recorded;
    if( LoadFile( record, reader, kLargestRecord ) )
        reader.ReadAll( recorded );
    return recorded;
}

// The platform drops a name's trailing dots and blanks and ignores its letter
// case: 'Install.INF. ' opens the record too.
bool NamesTheRecord( StringPtr fileName )
{
    String resolved( fileName );
    resolved.TrimRight( L". ", true );
    return IsSamePathText( resolved, kRecordFile );
}
} // namespace

void LoaderHost::ForgetLoader()
{
    mLoaderModule = _null;
    mCreateFunc = _null;
    mDeleteFunc = _null;
    mSetupFunc = _null;
    mUpdateFunc = _null;
    mRenderFunc = _null;
    mMessageFunc = _null;
    mProgressFunc = _null;
}

LoaderHost::LoaderHost()
{
    Reset();
}

// The members go in reverse order of declaration, which is the order the
// host gives its storage back in: the pair arrays, the addresses, the status
// text, the download buffer, then the loader's path, digest and URL.
LoaderHost::~LoaderHost() = default;

void LoaderHost::Reset()
{
    mInstance = _null;
    mWindow = _null;
    mTopWindow = _null;
    mLoaderUrl.Copy( kEmptyText, 0 );
    mLoaderMD5.Copy( kEmptyText, 0 );
    mLoaderPath.Copy( kEmptyText, 0 );
    mUseLauncher = 0;
    mTempLoaderFile = 0;
    mBlocked = 0;
    mNoInstallFolder = 0;
    mBlockListProgress = 0.0f;
    mFocusState = kNoFocusSent;
    ForgetLoader();
    mGdiplusToken = 0;
    mLoadingImage = _null;
    mSmallFont = _null;
    mLargeFont = _null;
    mFrameIndex = 0;
    mFrameTime = 0;
    mLastTick = Time::GetCurrentTickCount();
    mLoaderProgress = 0.0f;
    mLoaderReceived = 0;
    mDownloadThread = _null;
    mSession = _null;
    mDownloadBuffer.Clear();
    mUnpackThread = _null;
    mUnpackedDigest = MD5Digest();
    mUnpackResult = kUnpackPending;
    mGameRunning = 0;
    mStallTick = 0;
    mStallReceived = 0;
    mMirrorIndex = 0;
    mCdnAddresses.Clear( false );
    mParamNames.Clear( false );
    mParamValues.Clear( false );
    mSavedDownload = SavedDownload::kNone;
    mDownloadOnSession = 0;
}

void LoaderHost::SetLoader( StringPtr url, StringPtr md5, u8 useLauncher )
{
    mLoaderUrl = url;
    mLoaderUrl.TrimLeft( L"\t\t", true );
    mLoaderUrl.TrimRight( L"\t\t", true );
    mLoaderMD5 = md5;
    mUseLauncher = useLauncher;
}

void LoaderHost::AddParameter( StringPtr name, StringPtr value )
{
    u32 equals = value.SearchL2R( L'=', true );
    if( equals == StringPtr::kNotFound )
    {
        mParamNames.Add( String( name ) );
        mParamValues.Add( String( value ) );
    }
    else
    {
        mParamNames.Add( String( value, equals ) );
        mParamValues.Add( String( value.Str() + equals + 1 ) );
    }

    if( mParamNames.GetLast() == StringPtr( L"cdnip" ) )
        StringFormatter::SplitString( mParamValues.GetLast(), mCdnAddresses, L"|", L" \t" );
}

String LoaderHost::ReduceToFileName( StringPtr name )
{
    // Cutting at one kind of separator only would keep the others: 'a\\../..'
    // would reduce to '../..' and lead out of the base folder.
    u32 start = 0;
    for( u32 i = 0; name[i] != 0; ++i )
        if( name[i] == L'\\' || name[i] == L'/' || name[i] == L':' )
            start = i + 1;
    return String( name.Str() + start );
}

namespace
{
// The platform's reserved device names: they name a device in every folder,
// whatever follows their first dot.
const wchar_t* const kDeviceNames[] = { L"CON",  L"PRN",  L"AUX",  L"NUL",  L"COM1", L"COM2", L"COM3", L"COM4",
                                        L"COM5", L"COM6", L"COM7", L"COM8", L"COM9", L"LPT1", L"LPT2", L"LPT3",
                                        L"LPT4", L"LPT5", L"LPT6", L"LPT7", L"LPT8", L"LPT9" };

bool IsDeviceName( StringPtr fileName )
{
    // The part before the first dot, without the blanks the platform drops
    // before it ('nul .txt' is the device too).
    u32 end = 0;
    while( fileName[end] != 0 && fileName[end] != L'.' )
        ++end;
    while( end > 0 && fileName[end - 1] == L' ' )
        --end;
    for( const wchar_t* device : kDeviceNames )
    {
        u32 i = 0;
        while( i < end && device[i] != 0 && ( fileName[i] == device[i] || fileName[i] == device[i] + ( L'a' - L'A' ) ) )
            ++i;
        if( i == end && device[i] == 0 )
            return true;
    }
    return false;
}
} // namespace

bool LoaderHost::IsUsableFileName( StringPtr fileName )
{
    // The platform drops trailing dots and blanks of a path component, so
    // '...' or '.. ' would name the folder itself or its parent, and 'tank.'
    // and 'tank' name the same folder.
    bool named = false;
    for( u32 i = 0; fileName[i] != 0 && !named; ++i )
        named = fileName[i] != L'.' && fileName[i] != L' ';
    return named && !IsDeviceName( fileName );
}

bool LoaderHost::IsInstallFolderFor( StringPtr folder, StringPtr profile, StringPtr gameFileName )
{
    if( IsSamePathText( folder, InstallFolder( profile, gameFileName ) ) )
        return true;
    wchar_t drive[3] = { L'd', L':', 0 };
    for( ; drive[0] <= L'z'; ++drive[0] )
        if( IsSamePathText( folder, InstallFolder( drive, gameFileName ) ) )
            return true;
    return false;
}

String LoaderHost::GetInstallDirectory( StringPtr gameFileName, u32 sizeMB )
{
    String profile = LoaderEnvironment::GetProfileDirectory();
    String record = RecordPath( profile, gameFileName );

    // The record lies where pages' files go and may have been written by one:
    // only a folder that this choice could have made itself is taken from it.
    String recorded = ReadRecord( record );
    if( recorded.Length() != 0 && IsInstallFolderFor( recorded, profile, gameFileName ) && DirectoryExists( recorded ) )
        return recorded;

    String folder;
    if( FreeMegabytes( L"c:" ) > sizeMB )
    {
        // c: decides for the profile folder wherever the profile lies.
        folder = InstallFolder( profile, gameFileName );
    }
    else
    {
        wchar_t drive[3] = { L'd', L':', 0 };
        for( ; drive[0] <= L'z'; ++drive[0] )
        {
            if( FreeMegabytes( drive ) > sizeMB )
            {
                folder = InstallFolder( drive, gameFileName );
                break;
            }
        }
        if( folder.Length() == 0 )
            folder = InstallFolder( profile, gameFileName );
    }

    // A record that cannot be written only means a new choice next time.
    SaveFile( record, folder.Str(), folder.Length() * sizeof( wchar_t ) );
    return folder;
}

void LoaderHost::SetGame( StringPtr game, u32 sizeMB, u8 keepCurrentDirectory, StringPtr loaderFile )
{
    String folder;
    String record;
    if( game.Length() == 0 || keepCurrentDirectory != 0 )
    {
        folder = GetWorkingDirectory();
    }
    else
    {
        String gameFileName = ReduceToFileName( game );
        // An empty name stays inside the base folder; only names that the
        // platform resolves to a parent are refused.
        if( gameFileName.Length() != 0 && !IsUsableFileName( gameFileName ) )
            return;
        folder = GetInstallDirectory( gameFileName, sizeMB );
        record = RecordPath( LoaderEnvironment::GetProfileDirectory(), gameFileName );
    }

    // Without a folder of its own the game gets no file at all: one saved
    // where the process happens to work (the browser's folder) could replace
    // anything there. The loading screen says why.
    String current;
    if( SetWorkingDirectory( folder ) )
        current = GetWorkingDirectory();
    if( current.Length() == 0 )
    {
        mLoaderPath.Copy( kEmptyText, 0 );
        mNoInstallFolder = 1;
        mMessage = WithSupportAddress( kNoInstallFolder );
        return;
    }
    // The platform's own spelling of the folder just entered.
    folder = current;

    String fileName = ReduceToFileName( loaderFile );
    if( !IsUsableFileName( fileName ) || NamesTheRecord( fileName ) )
        fileName = kDefaultLoaderFile;
    mLoaderPath = StringFormatter::FormatString( L"%ls\\%ls", folder.Str(), fileName.Str() );
    // Whatever other spelling reaches the record (a short name, say), a
    // download saved under the page's name must not replace it.
    if( record.Length() != 0 && IsSameFile( mLoaderPath, record ) )
        mLoaderPath = StringFormatter::FormatString( L"%ls\\%ls", folder.Str(), kDefaultLoaderFile );
}

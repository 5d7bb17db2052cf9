#include "LoaderMarker.h"
#include "LoaderSettings.h"
#include "LoaderStartFixture.h"
#include "TestRootTrust.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using plugintest::Call;
using plugintest::LoaderStartFixture;
using plugintest::OtherDigest;

const wchar_t kPreset[] = L"another game runs";
const wchar_t kSignatureRefusal[] = L"Invalid signature of loader, contact help@test.example";
const wchar_t kDigestRefusal[] = L"Invalid loader, contact help@test.example";
const wchar_t kTestSigner[] = L"Foundation Test Signer";
const wchar_t kSecondSigner[] = L"Foundation Second Signer";
const wchar_t kUntrustedSigner[] = L"Foundation Untrusted Signer";

std::wstring Environment( const std::wstring& name )
{
    wchar_t value[2048] = {};
    const DWORD length = GetEnvironmentVariableW( name.c_str(), value, 2048 );
    return length < 2048 ? std::wstring( value, length ) : std::wstring( L"<too long>" );
}

std::wstring MarkerOf( HMODULE module )
{
    wchar_t name[64];
    swprintf( name, 64, L"[ZentuLoader-%x]", static_cast<unsigned>( reinterpret_cast<UINT_PTR>( module ) ) );
    return name;
}

// A second control's host in the same process, shut down with the test.
struct OtherHost
{
    explicit OtherHost( HWND window ) { mHost.mWindow = window; }
    ~OtherHost()
    {
        mHost.UnloadLoader();
        delete mHost.mDownloadThread;
        mHost.mDownloadThread = _null;
    }
    LoaderHost mHost;
};

class LoaderStartTest : public LoaderStartFixture
{
protected:
    void SetUp() override
    {
        LoaderStartFixture::SetUp();
        mHost.mMessage = kPreset;
    }
};

TEST_F( LoaderStartTest, AcceptedUnsignedLoaderStartsAndUnloads )
{
    const std::wstring path = UseLoader( "sample_loader.dll" );
    ScopedAcceptedDigests digests( { DigestOf( path ) } );
    mHost.AddParameter( L"param0", L"a=1" );
    mHost.AddParameter( L"param1", L"b=2" );

    ASSERT_EQ( mHost.StartLoader( 1 ), 1 );
    const HMODULE module = mHost.mLoaderModule;
    EXPECT_EQ( GetModuleHandleW( path.c_str() ), module );
    EXPECT_EQ( Environment( MarkerOf( module ) ), path );
    EXPECT_NE( mHost.mProgressFunc, _null );
    EXPECT_EQ( std::wstring( mHost.mMessage.Str() ), kPreset );
    const std::vector<Call> expected = {
        { "create", WindowText(), "", "", "", "1" },
        { "setup", "a", "1" },
        { "setup", "b", "2" },
    };
    EXPECT_EQ( Calls(), expected );
    EXPECT_NE( mHost.mDownloadThread, _null );

    ForgetCalls();
    mHost.UnloadLoader();
    EXPECT_EQ( Calls(), std::vector<Call>( { { "delete", WindowText() } } ) );
    EXPECT_EQ( mHost.mLoaderModule, _null );
    EXPECT_EQ( mHost.mCreateFunc, _null );
    EXPECT_EQ( mHost.mProgressFunc, _null );
    EXPECT_EQ( GetModuleHandleW( path.c_str() ), _null );
    EXPECT_EQ( Environment( MarkerOf( module ) ), L"" );

    ForgetCalls();
    mHost.UnloadLoader();
    EXPECT_TRUE( Calls().empty() );
}

// A signed file is judged by its signature and publisher only, an unsigned
// one by its digest only.
TEST_F( LoaderStartTest, SignatureOrDigestDecidesTheStart )
{
    ASSERT_TRUE( fixtures::gTestRootTrusted ) << "the test root could not be added to the machine's root store";
    enum Digests
    {
        kNone,
        kOwn,
        kOthers
    };
    struct Case
    {
        const char* mFile;
        std::vector<const wchar_t*> mPublishers;
        Digests mDigests;
        s32 mResult;
        const wchar_t* mMessage;
    };
    const Case cases[] = {
        { "signed-loaders/test-signer.dll", { kTestSigner }, kNone, 1, kPreset },
        { "signed-loaders/test-signer.dll", { kSecondSigner, kTestSigner }, kOthers, 1, kPreset },
        { "signed-loaders/second-signer.dll", { kTestSigner, kSecondSigner }, kNone, 1, kPreset },
        // trusted, but not an accepted publisher: its digest does not help
        { "signed-loaders/second-signer.dll", { kTestSigner }, kOwn, 0, kSignatureRefusal },
        { "signed-loaders/test-signer.dll", { L"foundation test signer" }, kOwn, 0, kSignatureRefusal },
        { "signed-loaders/test-signer.dll", { L"Foundation Test Signe" }, kNone, 0, kSignatureRefusal },
        { "signed-loaders/test-signer.dll", {}, kOwn, 0, kSignatureRefusal },
        // signatures that are not trusted, whatever the publisher and digest
        { "signed-loaders/untrusted.dll", { kUntrustedSigner, kTestSigner }, kOwn, 0, kSignatureRefusal },
        { "signed-loaders/tampered.dll", { kTestSigner }, kOwn, 0, kSignatureRefusal },
        // unsigned: the digest alone
        { "sample_loader.dll", {}, kOwn, 1, kPreset },
        { "sample_loader.dll", { kTestSigner }, kOthers, 0, kDigestRefusal },
        { "sample_loader.dll", { kTestSigner }, kNone, 0, kDigestRefusal },
        { _null, { kTestSigner }, kOthers, 0, kSignatureRefusal },
    };
    for( const Case& c : cases )
    {
        const std::string name = c.mFile != _null ? c.mFile : "(missing file)";
        SCOPED_TRACE( name + ", case " + std::to_string( &c - cases ) );
        const std::wstring path = c.mFile != _null ? UseLoader( c.mFile ) : Path( L"missing.dll" );
        mHost.mLoaderPath = path.c_str();
        mHost.mMessage = kPreset;
        ForgetCalls();
        std::vector<MD5Digest> digests;
        if( c.mDigests == kOwn )
            digests = { OtherDigest( 1 ), DigestOf( path ) };
        if( c.mDigests == kOthers )
            digests = { OtherDigest( 1 ), OtherDigest( 2 ), OtherDigest( 3 ), OtherDigest( 4 ) };
        ScopedAcceptedDigests accepted( digests );
        ScopedAcceptedPublishers publishers( c.mPublishers );

        EXPECT_EQ( mHost.StartLoader( 1 ), c.mResult );
        EXPECT_EQ( std::wstring( mHost.mMessage.Str() ), c.mMessage );
        EXPECT_EQ( mHost.mLoaderModule != _null, c.mResult == 1 );
        EXPECT_EQ( Calls().empty(), c.mResult == 0 );
        mHost.UnloadLoader();
        EXPECT_EQ( GetModuleHandleW( path.c_str() ), _null );
    }
}

// The all-zero digest stands for a file that could not be read: an unsigned
// loader whose reading fails is not accepted even where the settings name
// that digest.
TEST_F( LoaderStartTest, AllZeroDigestIsNeverAccepted )
{
    UseLoader( "sample_loader.dll" );
    ScopedAcceptedDigests digests( { MD5Digest() } );
    ScopedLoaderFileDigest unreadable( []( StringPtr ) { return MD5Digest(); } );
    EXPECT_EQ( mHost.StartLoader( 1 ), 0 );
    EXPECT_EQ( mHost.mLoaderModule, _null );
    EXPECT_EQ( std::wstring( mHost.mMessage.Str() ), kDigestRefusal );
    EXPECT_TRUE( Calls().empty() );
    EXPECT_FALSE( IsAcceptedDigest( MD5Digest() ) );
}

// Between the check and the load nobody can change the file: it is held open
// for reading only, and the platform's loader still opens it.
TEST_F( LoaderStartTest, CheckedFileCannotBeChangedBeforeItIsLoaded )
{
    static std::wstring sPath;
    static std::vector<DWORD> sErrors;
    sPath = UseLoader( "sample_loader.dll" );
    sErrors.clear();
    ScopedAcceptedDigests digests( { DigestOf( sPath ) } );
    const std::wstring other = Path( L"other.dll" );
    ASSERT_TRUE( CopyFileW( fixtures::BuildPath( "sample_loader_refuse.dll" ).c_str(), other.c_str(), FALSE ) );
    static std::wstring sOther;
    sOther = other;

    ScopedAfterCheck hook(
        []( StringPtr path )
        {
            EXPECT_EQ( std::wstring( path.Str() ), sPath );
            HANDLE writer =
                CreateFileW( sPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                             _null, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, _null );
            sErrors.push_back( writer == INVALID_HANDLE_VALUE ? GetLastError() : 0 );
            if( writer != INVALID_HANDLE_VALUE )
                CloseHandle( writer );
            sErrors.push_back( CopyFileW( sOther.c_str(), sPath.c_str(), FALSE ) ? 0 : GetLastError() );
            const std::wstring renamed = sPath + L".old";
            sErrors.push_back( MoveFileW( sPath.c_str(), renamed.c_str() ) ? 0 : GetLastError() );
            sErrors.push_back(
                MoveFileExW( sOther.c_str(), sPath.c_str(), MOVEFILE_REPLACE_EXISTING ) ? 0 : GetLastError() );
            sErrors.push_back( DeleteFileW( sPath.c_str() ) ? 0 : GetLastError() );
        } );

    ASSERT_EQ( mHost.StartLoader( 1 ), 1 );
    ASSERT_EQ( sErrors.size(), 5u );
    for( size_t i = 0; i < sErrors.size(); ++i )
        EXPECT_NE( sErrors[i], 0u ) << "attempt " << i << " changed the held file";
    // The file checked is the file that runs: the full loader, whose create
    // answers 1, not the refusing one.
    EXPECT_EQ( Calls().size(), 1u );
    EXPECT_EQ( DigestOf( sPath ), DigestOf( fixtures::BuildPath( "sample_loader.dll" ) ) );
}

TEST_F( LoaderStartTest, FileOthersWriteIsNotStarted )
{
    const std::wstring path = UseLoader( "sample_loader.dll" );
    ScopedAcceptedDigests digests( { DigestOf( path ) } );
    HANDLE writer = CreateFileW( path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, _null, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, _null );
    ASSERT_NE( writer, INVALID_HANDLE_VALUE );
    EXPECT_EQ( mHost.StartLoader( 1 ), 0 );
    CloseHandle( writer );
    EXPECT_EQ( std::wstring( mHost.mMessage.Str() ), kSignatureRefusal );
    EXPECT_EQ( mHost.mLoaderModule, _null );
    EXPECT_EQ( mHost.StartLoader( 1 ), 1 );
}

// One library, two controls in one process: the second is refused while the
// first holds it, its own load is given back with one release, and it starts
// once the first has unloaded.
TEST_F( LoaderStartTest, SecondHostOfTheSameLibraryWaitsForTheFirst )
{
    const std::wstring path = UseLoader( "sample_loader.dll" );
    ScopedAcceptedDigests digests( { DigestOf( path ) } );
    ASSERT_EQ( mHost.StartLoader( 1 ), 1 );
    const HMODULE module = mHost.mLoaderModule;
    const std::wstring marker = MarkerOf( module );

    OtherHost other( mWindow );
    other.mHost.mLoaderPath = path.c_str();
    other.mHost.mMessage = kPreset;
    ForgetCalls();
    EXPECT_EQ( other.mHost.StartLoader( 1 ), 0 );
    EXPECT_EQ( other.mHost.mLoaderModule, _null );
    EXPECT_EQ( other.mHost.mCreateFunc, _null );
    EXPECT_EQ( std::wstring( other.mHost.mMessage.Str() ), kPreset );
    EXPECT_TRUE( Calls().empty() );
    EXPECT_EQ( Environment( marker ), path );
    EXPECT_EQ( GetModuleHandleW( path.c_str() ), module );

    // Only the first control's load is left: its unload releases the library.
    mHost.UnloadLoader();
    EXPECT_EQ( GetModuleHandleW( path.c_str() ), _null );
    EXPECT_EQ( Environment( marker ), L"" );

    ForgetCalls();
    ASSERT_EQ( other.mHost.StartLoader( 1 ), 1 );
    EXPECT_EQ( CallNames(), std::vector<std::string>( { "create" } ) );
    EXPECT_EQ( Environment( MarkerOf( other.mHost.mLoaderModule ) ), path );
}

TEST_F( LoaderStartTest, MissingExportsAndRefusedCreate )
{
    struct Case
    {
        const char* mFile;
        s32 mResult;
        bool mLoaded;                    // the library stays loaded
        std::vector<std::string> mCalls; // what the loader saw
    };
    const Case cases[] = {
        // one of the six required exports missing: deleted (when it can be)
        // and released, never created
        { "sample_loader_nocreate.dll", 0, false, { "delete" } },
        { "sample_loader_nodelete.dll", 0, false, {} },
        { "sample_loader_nosetup.dll", 0, false, { "delete" } },
        { "sample_loader_noupdate.dll", 0, false, { "delete" } },
        { "sample_loader_norender.dll", 0, false, { "delete" } },
        { "sample_loader_nomessage.dll", 0, false, { "delete" } },
        // _ZentuProgress may be missing
        { "sample_loader_noprogress.dll", 1, true, { "create", "setup" } },
        // a refused create keeps the library, its exports and its marker
        { "sample_loader_refuse.dll", 0, true, { "create" } },
    };
    for( const Case& c : cases )
    {
        SCOPED_TRACE( c.mFile );
        const std::wstring path = UseLoader( c.mFile, std::wstring( c.mFile, c.mFile + strlen( c.mFile ) ) );
        ScopedAcceptedDigests digests( { DigestOf( path ) } );
        mHost.AddParameter( L"param0", L"a=1" );
        mHost.mMessage = kPreset;
        ForgetCalls();

        EXPECT_EQ( mHost.StartLoader( 1 ), c.mResult );
        EXPECT_EQ( CallNames(), c.mCalls );
        EXPECT_EQ( std::wstring( mHost.mMessage.Str() ), kPreset );
        const HMODULE loaded = GetModuleHandleW( path.c_str() );
        EXPECT_EQ( loaded != _null, c.mLoaded );
        EXPECT_EQ( mHost.mLoaderModule, loaded );
        if( loaded != _null )
        {
            EXPECT_EQ( Environment( MarkerOf( loaded ) ), path );
            EXPECT_NE( mHost.mUpdateFunc, _null );
            EXPECT_EQ( mHost.mProgressFunc == _null, std::string( c.mFile ) == "sample_loader_noprogress.dll" );
        }
        // No block list is fetched for a start that failed.
        EXPECT_EQ( mHost.mDownloadThread != _null, c.mResult == 1 );

        ForgetCalls();
        mHost.UnloadLoader();
        EXPECT_EQ( CallNames(), c.mLoaded ? std::vector<std::string>( { "delete" } ) : std::vector<std::string>() );
        EXPECT_EQ( GetModuleHandleW( path.c_str() ), _null );
        delete mHost.mDownloadThread;
        mHost.mDownloadThread = _null;
        mHost.mParamNames.Clear( false );
        mHost.mParamValues.Clear( false );
    }
}

TEST_F( LoaderStartTest, FirstFoaparamGetsTheVersionUnlessMicroClient )
{
    const std::wstring path = UseLoader( "sample_loader.dll" );
    ScopedAcceptedDigests digests( { DigestOf( path ) } );
    struct Value
    {
        const wchar_t* mValue;
        const char* mWithVersion;
    };
    const Value values[] = {
        { L"|a|b||", "a|b|pluginver|0x00010004" },
        { L"", "pluginver|0x00010004" },
        { L"||", "pluginver|0x00010004" },
        { L"x", "x|pluginver|0x00010004" },
    };
    struct Setting
    {
        const wchar_t* mMicroClient; // null: not set
        bool mAddsVersion;
    };
    const Setting settings[] = { { L"1", false }, { L"0", true }, { L"", true }, { _null, true } };
    for( const Setting& setting : settings )
    {
        for( const Value& value : values )
        {
            SCOPED_TRACE( plugintest::Utf8( std::wstring( L"[MICRO-CLIENT]=" ) +
                                            ( setting.mMicroClient ? setting.mMicroClient : L"(unset)" ) +
                                            L" foaparam=" + value.mValue ) );
            SetEnvironmentVariableW( L"[MICRO-CLIENT]", setting.mMicroClient );
            mHost.mParamNames.Clear( false );
            mHost.mParamValues.Clear( false );
            mHost.AddParameter( L"param0", ( std::wstring( L"foaparam=" ) + value.mValue ).c_str() );
            mHost.AddParameter( L"param1", L"foaparam=second" );
            mHost.AddParameter( L"param2", L"FOAPARAM=upper" );
            ForgetCalls();

            ASSERT_EQ( mHost.StartLoader( 1 ), 1 );
            const std::string first = setting.mAddsVersion ? value.mWithVersion : plugintest::Utf8( value.mValue );
            const std::vector<Call> expected = {
                { "create", WindowText(), "", "", "", "1" },
                { "setup", "foaparam", first },
                { "setup", "foaparam", "second" },
                { "setup", "FOAPARAM", "upper" },
            };
            EXPECT_EQ( Calls(), expected );
            EXPECT_EQ( plugintest::Utf8( mHost.mParamValues[0].Str() ), first );
            mHost.UnloadLoader();
        }
    }
    SetEnvironmentVariableW( L"[MICRO-CLIENT]", _null );
}

TEST_F( LoaderStartTest, HandOverStopsAtTheFirstEmptyName )
{
    const std::wstring path = UseLoader( "sample_loader.dll" );
    ScopedAcceptedDigests digests( { DigestOf( path ) } );
    mHost.AddParameter( L"param0", L"a=1" );
    mHost.AddParameter( L"param1", L"=2" );
    mHost.AddParameter( L"param2", L"b=3" );
    ASSERT_EQ( mHost.StartLoader( 7 ), 1 );
    const std::vector<Call> expected = {
        { "create", WindowText(), "", "", "", "7" },
        { "setup", "a", "1" },
    };
    EXPECT_EQ( Calls(), expected );
}

// The game's first update counts the time from just before its create, not
// from whenever the host was made or reset.
TEST_F( LoaderStartTest, FirstUpdateMeasuresFromJustBeforeCreate )
{
    const std::wstring path = UseLoader( "sample_loader.dll" );
    ScopedAcceptedDigests digests( { DigestOf( path ) } );
    const u32 beforeStart = GetTickCount();
    mHost.mLastTick = beforeStart - 1000000;
    ASSERT_EQ( mHost.StartLoader( 1 ), 1 );
    ForgetCalls();
    mHost.Tick();
    const u32 sinceStart = GetTickCount() - beforeStart;
    const std::vector<Call> calls = Calls();
    ASSERT_FALSE( calls.empty() );
    ASSERT_EQ( calls[0][0], "update" );
    EXPECT_LE( std::stoul( calls[0][2], _null, 16 ), sinceStart );
}

// What the tick relies on from the sample loader: it runs from its third
// update on and records each update and render.
TEST_F( LoaderStartTest, SampleLoaderRunsFromItsThirdUpdate )
{
    const std::wstring path = UseLoader( "sample_loader.dll" );
    ScopedAcceptedDigests digests( { DigestOf( path ) } );
    ASSERT_EQ( mHost.StartLoader( 1 ), 1 );
    ForgetCalls();
    std::vector<s32> answers;
    for( u32 elapsed : { 5u, 100u, 0x10u } )
        answers.push_back( mHost.mUpdateFunc( mWindow, elapsed ) );
    EXPECT_EQ( answers, std::vector<s32>( { 0, 0, 1 } ) );
    mHost.mRenderFunc( mWindow );
    const std::string window = WindowText();
    const std::vector<Call> expected = {
        { "update", window, "5" },
        { "update", window, "64" },
        { "update", window, "10" },
        { "render", window },
    };
    EXPECT_EQ( Calls(), expected );
}

TEST_F( LoaderStartTest, InputReachesOnlyARunningUnblockedGame )
{
    const std::wstring path = UseLoader( "sample_loader.dll" );
    ScopedAcceptedDigests digests( { DigestOf( path ) } );
    ASSERT_EQ( mHost.StartLoader( 1 ), 1 );
    const WindowMessage key = { WM_KEYDOWN, 0x41, static_cast<LPARAM>( -2 ) };
    const WindowMessage activate = { WM_ACTIVATE, 1, 0 };
    const std::string window = WindowText();
    struct Case
    {
        u8 mRunning;
        u8 mBlocked;
        WindowMessage mMessage;
        s32 mAnswer;
        std::vector<Call> mCalls;
    };
    const Case cases[] = {
        { 0, 0, key, 0, {} },
        { 1, 0, key, 1, { { "message", window, "100", "41", "fffffffffffffffe" } } },
        { 1, 0, activate, 0, { { "message", window, "6", "1", "0" } } },
        { 1, 1, key, 0, {} },
        { 0, 1, key, 0, {} },
    };
    for( const Case& c : cases )
    {
        SCOPED_TRACE( "case " + std::to_string( &c - cases ) );
        mHost.mGameRunning = c.mRunning;
        mHost.mBlocked = c.mBlocked;
        ForgetCalls();
        EXPECT_EQ( mHost.ForwardMessage( c.mMessage ), c.mAnswer );
        EXPECT_EQ( Calls(), c.mCalls );
    }

    mHost.mBlocked = 0;
    mHost.UnloadLoader();
    ForgetCalls();
    EXPECT_EQ( mHost.ForwardMessage( key ), 0 );
    EXPECT_TRUE( Calls().empty() );
}

} // namespace

namespace
{
TEST( LoaderMarker, NamedFromTheLowThirtyTwoBitsOfTheModuleHandle )
{
    struct Case
    {
        unsigned long long mModule;
        const wchar_t* mName;
    };
    const Case cases[] = {
        { 0x7FF812340000ull, L"[ZentuLoader-12340000]" }, { 0x180000000ull, L"[ZentuLoader-80000000]" },
        { 0x10000ull, L"[ZentuLoader-10000]" },           { 0xFFFFFFFFFFFFFFFFull, L"[ZentuLoader-ffffffff]" },
        { 0x100000000ull, L"[ZentuLoader-0]" },
    };
    for( const Case& c : cases )
        EXPECT_EQ( std::wstring( GetLoaderMarkerName( reinterpret_cast<HMODULE>( c.mModule ) ).Str() ), c.mName );
}
} // namespace

// The loader's start, its unload and the forwarding of window input to the
// game.
#include "Common/StringFormatter.h"
#include "Common/Time.h"
#include "LauncherCommandLine.h"
#include "LoaderEnvironment.h"
#include "LoaderHost.h"
#include "LoaderMarker.h"
#include "LoaderSettings.h"
#include "PageParameters.h"
#include "Platform/FileHold.h"
#include "Platform/FileSystem.h"
#include "Platform/Signature.h"
#include "Platform/System.h"

namespace
{
// The value of mLoaderModule after a launcher start.
HMODULE LauncherStarted()
{
    return reinterpret_cast<HMODULE>( ~static_cast<UINT_PTR>( 0 ) );
}

template <typename Function>
Function LookUp( HMODULE module, const char* name )
{
    return reinterpret_cast<Function>( reinterpret_cast<void*>( GetModuleFunction( module, name ) ) );
}

// What the check of a loader file found: mRefusal is null when the file may
// run; mFinal says that its contents were judged, so that the same file will
// never run, rather than that it could not be examined this time.
struct Verdict
{
    const wchar_t* mRefusal;
    bool mFinal;
};

// A signed file is judged by its signature and publisher alone, an unsigned
// one by its digest alone.
Verdict Judge( StringPtr path )
{
    switch( VerifyFileSignature( path, false ) )
    {
        case SignatureStatus::Trusted:
            return { IsAcceptedPublisher( GetFileSignerName( path ) ) ? _null : LoaderHost::kSignatureRefusal, true };
        case SignatureStatus::NotSigned:
        {
            const MD5Digest digest = LoaderEnvironment::ComputeLoaderDigest( path );
            if( IsAcceptedDigest( digest ) )
                return { _null, true };
            // The all-zero digest is that of a file whose reading failed.
            return { LoaderHost::kLoaderRefusal, !( digest == MD5Digest() ) };
        }
        case SignatureStatus::NotTrusted:
            break;
    }
    return { LoaderHost::kSignatureRefusal, true };
}

// The value of the first pair named exactly "exeparam", or "".
StringPtr FindExeParam( const Array<String>& names, const Array<String>& values )
{
    for( u32 i = 0; i < names.GetLength(); ++i )
        if( names[i] == StringPtr( L"exeparam" ) )
            return values[i];
    return L"";
}

// The first "foaparam" value gets the plug-in's version: '|' trimmed at both
// ends, then "|" when anything is left, then "pluginver|0x00010004".
void AddVersionSuffix( String& value )
{
    value.TrimLeft( L'|', true );
    value.TrimRight( L'|', true );
    if( value.Length() != 0 )
        value = value + L"|";
    value = value + L"pluginver|0x00010004";
}
} // namespace

s32 LoaderHost::StartLoader( u32 createArg )
{
    // The game's create and setup calls may have the page close the control.
    CallScope call( *this );
    // A game unloaded inside a call that is still on the stack keeps its
    // library until that call returns: nothing starts before then.
    if( mUnloadedModule.IsValid() )
        return 0;
    // The file stays open, shared for reading only, from before its check
    // until the library is loaded: no one can put another file in its place
    // in between. A file that cannot be held so cannot be examined.
    UniqueFileHandle held = HoldFileUnchanged( mLoaderPath );
    if( !CheckLoaderFile( held ) )
        return 0;

    if( mUseLauncher != 0 )
    {
        // The launcher opens the file itself, later and outside this process.
        held.Reset();
        if( !RunLauncher() )
            return 0;
    }
    else
    {
        if( !LoadLoaderLibrary( held ) )
            return 0;
        mLastTick = Time::GetCurrentTickCount();
        // A refused create leaves the library loaded: the tick goes on
        // updating it and the shutdown deletes it.
        if( mCreateFunc( mWindow, L"", L"", L"", createArg ) == 0 )
            return 0;
        HandOverParameters();
        // A page that closed the control from inside a call of the game's
        // ends its start.
        if( mShutdownPending )
            return 0;
    }

    DownloadBlockList();
    return 1;
}

bool LoaderHost::CheckLoaderFile( UniqueFileHandle& held )
{
    const Verdict verdict = held.IsValid() ? Judge( mLoaderPath ) : Verdict{ kSignatureRefusal, false };
    if( verdict.mRefusal == _null )
        return true;
    mMessage = WithSupportAddress( verdict.mRefusal );
    // A file that could not be examined is offered again on the next tick.
    // One refused for what it holds never runs: a download of it is not
    // offered again and does not stay on disk, where a later page could name
    // it.
    if( verdict.mFinal )
    {
        held.Reset();
        if( mSavedDownload == SavedDownload::kSaved )
            RemoveFile( mLoaderPath );
        mSavedDownload = SavedDownload::kRefused;
    }
    return false;
}

bool LoaderHost::RunLauncher()
{
    String launcher = GetLauncherPath( LoaderEnvironment::GetLauncherBaseDirectory() );
    String commandLine =
        BuildLauncherCommandLine( launcher, mLoaderPath, mWindow, FindExeParam( mParamNames, mParamValues ) );
    // A launcher that did not start (a command line too long for the
    // platform, a missing program) is a failed start like any other.
    if( !LaunchProcess( commandLine, L"", _null, _null, false ) )
        return false;
    mLoaderModule = LauncherStarted();
    return true;
}

bool LoaderHost::LoadLoaderLibrary( UniqueFileHandle& held )
{
    LoaderEnvironment::AfterLoaderCheck( mLoaderPath );
    UniqueModule module( OpenModule( mLoaderPath, false ) );
    // The platform opens the file again by its name: what it loaded must be
    // the file held since the check, or it is given back before any of its
    // exports is called.
    if( !module.IsValid() || !IsHeldFile( held, GetModulePath( module.Get() ) ) )
        return false;
    held.Reset();

    // Another control of this process holds the same library: this load is
    // given back (one release, as the module's owner does when it goes out of
    // scope), leaving that control's load and marker as they are.
    String marker = GetLoaderMarkerName( module.Get() );
    String holder;
    if( GetEnvironment( marker, holder ) )
        return false;
    mLoaderModule = module.Release();
    SetEnvironment( marker, mLoaderPath );

    mCreateFunc = LookUp<LoaderCreateFunc>( mLoaderModule, "_ZentuCreate" );
    mDeleteFunc = LookUp<LoaderDeleteFunc>( mLoaderModule, "_ZentuDelete" );
    mSetupFunc = LookUp<LoaderSetupFunc>( mLoaderModule, "_ZentuSetup" );
    mUpdateFunc = LookUp<LoaderUpdateFunc>( mLoaderModule, "_ZentuUpdate" );
    mRenderFunc = LookUp<LoaderRenderFunc>( mLoaderModule, "_ZentuRender" );
    mMessageFunc = LookUp<LoaderMessageFunc>( mLoaderModule, "_ZentuMessage" );
    mProgressFunc = LookUp<LoaderProgressFunc>( mLoaderModule, "_ZentuProgress" );
    if( mCreateFunc == _null || mDeleteFunc == _null || mSetupFunc == _null || mUpdateFunc == _null ||
        mRenderFunc == _null || mMessageFunc == _null )
    {
        UnloadLoader();
        return false;
    }
    return true;
}

void LoaderHost::HandOverParameters()
{
    u32 microClient = 0;
    GetEnvironmentNumber( L"[MICRO-CLIENT]", microClient );
    bool addVersion = microClient == 0;
    // A page that closed the control from inside a call of the game's ends
    // the hand-over: the game is called no more.
    for( u32 i = 0; i < mParamNames.GetLength() && !mShutdownPending; ++i )
    {
        const String& name = mParamNames[i];
        if( name.Length() == 0 )
            break;
        String& value = mParamValues[i];
        if( addVersion && name == StringPtr( L"foaparam" ) )
        {
            AddVersionSuffix( value );
            addVersion = false;
        }
        mSetupFunc( name.Str(), value.Str() );
    }
}

void LoaderHost::UnloadLoader()
{
    if( mLoaderModule == _null )
        return;
    if( mLoaderModule == LauncherStarted() )
    {
        mLoaderModule = _null;
        return;
    }

    // The page may close the control from inside the delete call: that
    // shutdown waits for this one, which deletes the game once.
    CallScope call( *this );
    if( mDeleteFunc != _null )
        mDeleteFunc( mWindow );
    // Its marker and library go when the outermost call returns, at the end
    // of this one at the latest: the game's code may be on the stack below.
    mUnloadedModule.Reset( mLoaderModule );
    ForgetLoader();
}

s32 LoaderHost::ForwardMessage( const WindowMessage& message )
{
    if( mGameRunning != 1 || mMessageFunc == _null || mBlocked != 0 || mShutdownPending )
        return 0;
    CallScope call( *this );
    return mMessageFunc( mWindow, message.message, message.wParam, message.lParam );
}

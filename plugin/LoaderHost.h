#pragma once

#include "Common/Array.h"
#include "Common/MD5.h"
#include "Common/MemoryBuffer.h"
#include "Common/String.h"
#include "Common/StringPtr.h"
#include "Common/Types.h"
#include "Platform/UniqueHandle.h"
#include "Platform/WebSession.h"
#include "Platform/Windows.h"

class Thread;

namespace Gdiplus
{
class Image;
class Font;
} // namespace Gdiplus

// The game loader's exports, looked up by name; window is always the host's mWindow.
typedef s32 ( *LoaderCreateFunc )( HWND window, const wchar_t* text1, const wchar_t* text2, const wchar_t* text3,
                                   u32 createArg );
typedef s32 ( *LoaderDeleteFunc )( HWND window );
typedef s32 ( *LoaderSetupFunc )( const wchar_t* name, const wchar_t* value );
typedef s32 ( *LoaderUpdateFunc )( HWND window, u32 elapsed );
typedef s32 ( *LoaderRenderFunc )( HWND window );
typedef s32 ( *LoaderMessageFunc )( HWND window, u32 message, WPARAM wParam, LPARAM lParam );
typedef s32 ( *LoaderProgressFunc )();

// One window message as it is offered to the game: the control's window
// procedure and pre-translation fill it from the message received, the tick
// with WM_ACTIVATE and wParam 1 (active) or 0 (inactive).
struct WindowMessage
{
    u32 message;
    WPARAM wParam;
    LPARAM lParam;
};

// The plug-in's central object: one per control, held by value inside it and
// driven only by it. It gathers the page's parameters (loader URL and digest
// text, install folder, name=value pairs for the game) and later binds to the
// control's window, fetches, starts and drives the loader.
//
// Ownership: the loading image, the two fonts, the download thread and the
// session belong to the host but are released only by its shutdown; Reset
// only forgets them, and the destructor frees nothing but its own texts,
// arrays and buffer. A host must therefore be shut down before it is
// destroyed.
//
// Thread: everything runs on the control's window thread, except
// mDownloadBuffer, mLoaderProgress, mLoaderReceived and mBlockListProgress,
// which the current download worker fills and publishes (by atomic exchange,
// the progress floats 1.0 only after the last byte is in the buffer), and
// mDownloadBuffer, mUnpackedDigest and mUnpackResult, which the unpack worker
// of a finished loader download publishes (mUnpackResult only after the
// other two are complete). A worker is stopped by letting it go when it does
// not end within the download service's bound: it then touches none of them
// again, and a download worker takes the session it was using with it.
class LoaderHost
{
public:
    // The loader file's name when the page names none.
    static constexpr const wchar_t* kDefaultLoaderFile = L"zentuvia-64.lod";
    // The largest block list: far above any real list; a larger one counts
    // as a failed fetch, so nothing is checked.
    static constexpr u32 kLargestBlockList = 4 * 1024 * 1024;
    // An attempt that has received no byte for longer than this, and shows no
    // progress, gives way to the next address.
    static constexpr u32 kStallMilliseconds = 5000;
    // The refusals of a loader, ended by the support address: one for its
    // signature or publisher, one for anything else about it.
    static constexpr const wchar_t* kSignatureRefusal = L"Invalid signature of loader, contact ";
    static constexpr const wchar_t* kLoaderRefusal = L"Invalid loader, contact ";
    // Window timer 1 drives the host every 100 ms until the game runs.
    static constexpr u32 kTickTimer = 1;
    static constexpr u32 kTickMilliseconds = 100;

    // mUnpackResult: no body back yet (or no unpack started); the body back,
    // unpacked, with its digest; the body back as it stood, without one (it
    // could not be unpacked for want of memory), which counts as a body of
    // another digest.
    static constexpr u32 kUnpackPending = 0;
    static constexpr u32 kUnpackHashed = 1;
    static constexpr u32 kUnpackCutShort = 2;

    // mFocusState while no activation has been sent to the loader yet.
    static constexpr u32 kNoFocusSent = 0xFFFFFFFF;

    // Marks a call into the game or the page as on the stack for its life,
    // and so the host's own operations that make one and the control's
    // handlers that may (its window procedure, its pre-translation, its
    // window creation). The page may close the control from inside any of
    // them, and the game's code may still be running below: while a scope is
    // open, a shutdown asked for is only noted (no call reaches the game any
    // more) and is carried out when the outermost scope ends, and the library
    // of a game unloaded meanwhile is released only then. Scopes nest; each
    // gives back the depth it found, so an outer scope still ends the count
    // when a processor fault skipped the inner ones. A scope must not outlive
    // its host. Window thread only.
    class CallScope
    {
    public:
        explicit CallScope( LoaderHost& host );
        ~CallScope();
        CallScope( const CallScope& ) = delete;
        CallScope& operator=( const CallScope& ) = delete;

    private:
        LoaderHost& mHost;
        u32 mOuterDepth;
    };

    // Every field at its start value (Reset); the arrays hold no storage.
    LoaderHost();
    // Frees the arrays, texts and the download buffer; stops and unloads nothing.
    ~LoaderHost();

    LoaderHost( const LoaderHost& ) = delete;
    LoaderHost& operator=( const LoaderHost& ) = delete;

    // Gives every field its start value, in field order. mMessage is kept;
    // the arrays are emptied with their storage kept; owned objects are only
    // forgotten (see above). Reads the tick once, for mLastTick.
    void Reset();

    // The loader's URL (TAB characters trimmed at both ends, blanks kept),
    // its expected digest text (unchanged) and whether the launcher starts it.
    void SetLoader( StringPtr url, StringPtr md5, u8 useLauncher );

    // One page parameter (name "param0" ... "param8"): a value "n=v" becomes
    // the pair n, v (split at the first '='); a value without '=' becomes the
    // pair name, value. A pair named exactly "cdnip" also appends its value's
    // '|'-separated, blank- and TAB-trimmed pieces to mCdnAddresses.
    void AddParameter( StringPtr name, StringPtr value );

    // Chooses (or finds) the game's install folder, makes it the process's
    // current directory and sets mLoaderPath to the loader file inside it.
    // An empty game name or keepCurrentDirectory uses the current directory.
    // A game name that reduces to no usable folder name ("." or "..") changes
    // nothing. The loader file is the reduced loaderFile, or the default name
    // when that is unusable or would name the game's install record. When
    // the folder cannot be made or entered, mLoaderPath stays empty (nothing
    // is fetched or written), mNoInstallFolder is set and mMessage says why.
    void SetGame( StringPtr game, u32 sizeMB, u8 keepCurrentDirectory, StringPtr loaderFile );

    // The install folder of a game (its file name, already reduced): the
    // folder recorded in the profile's install.inf when it still exists and
    // is one this choice could have made (IsInstallFolderFor), otherwise one
    // chosen by free space (c: gives the profile folder, then the first of d:
    // to z: with more than sizeMB whole megabytes free, else the profile
    // folder again), which is then recorded. A record of more than 4 KiB is
    // not read. Touches no field.
    String GetInstallDirectory( StringPtr gameFileName, u32 sizeMB );

    // True when folder is "<profile>\zentu\<game>" or "<drive>\zentu\<game>"
    // for a drive d: to z:, compared as the file system compares names
    // (letter case ignored, no other spelling resolved).
    static bool IsInstallFolderFor( StringPtr folder, StringPtr profile, StringPtr gameFileName );

    // The last path component of a name, cut after the last '\\', '/' or
    // ':' of any kind, so that it can never name a folder other than its own.
    static String ReduceToFileName( StringPtr name );
    // False for a reduced name that would not name an entry of its own: the
    // empty name, one made only of dots and blanks (".", "..", "...", ". "),
    // which the platform resolves to the folder itself or its parent, and a
    // reserved device name (CON, PRN, AUX, NUL, COM1-COM9, LPT1-LPT9, in any
    // letter case, with or without an extension, trailing dots or blanks),
    // which names a device in every folder.
    static bool IsUsableFileName( StringPtr fileName );

    // Binds the host to the control's (already subclassed) window: calls the
    // page's "pluginok", makes the drawing resources, sets timer 1 and decides
    // whether the loader file is at hand. Non-zero: the file is ready now and
    // the caller starts it with StartLoader( 1 ). Otherwise a download may run.
    s32 AttachWindow( HWND window );
    // Unloads the loader, releases the drawing resources, stops the download
    // worker, destroys the session, deletes a thread-id copy and resets the
    // host. Safe to call again: a second run only resets. Asked for while a
    // CallScope is open, it is carried out when the outermost one ends.
    void Shutdown();
    // True from a shutdown asked for inside a call until it is carried out:
    // the game is called no more and nothing new is made for this life.
    bool IsShutdownPending() const { return mShutdownPending; }

    // Checks the file at mLoaderPath (trusted signature of an accepted
    // publisher, or an accepted digest when unsigned) and starts it: the
    // launcher in launcher mode, else the loader library with its game, which
    // must be the very file checked. 1 = started (the block-list download
    // then runs), 0 = refused. A downloaded file refused for its signature,
    // publisher or digest is deleted and not offered again; any other
    // refusal leaves it to be tried on a later tick.
    s32 StartLoader( u32 createArg );
    // Undoes a start: the game's delete call, the marker emptied, the library
    // released (after a launcher start only mLoaderModule cleared). Inside a
    // CallScope the marker and the library wait for the outermost scope's end.
    void UnloadLoader();
    // Offers one window message to the running game; its answer, or 0 when
    // the game is not running, is blocked or has no message export.
    s32 ForwardMessage( const WindowMessage& message );
    // Starts the block-list download into mDownloadBuffer (at most
    // kLargestBlockList bytes), stopping any previous worker first.
    void DownloadBlockList();
    // One step of the tick: examines a completed block-list download once and
    // stops a loader whose digest it names.
    void CheckBlockList();

    // The host name of a URL ("" when it has none).
    static String GetHostName( StringPtr url );
    // Starts (or restarts) one loader download attempt on the address that
    // mMirrorIndex selects (at most the build's largest loader), stopping
    // any previous worker first. A CDN address that no host name could be is
    // passed over; a loader URL whose host no host name could be asks nothing
    // at all and shows the loader refusal.
    void DownloadLoader();
    // Polled on every timer tick while no loader is loaded: true when the
    // loader file has been verified and saved under mLoaderPath. An attempt
    // that shows no progress and has received no byte for more than
    // kStallMilliseconds gives way to the next address. A finished download
    // is unpacked (up to the build's largest loader) and hashed on a worker
    // of its own: the check that finds it finished hands the body over and
    // returns, later checks pick the result up, and the worker posts a tick
    // (WM_TIMER 1) to mWindow once it is in, so that the check comes at once.
    bool CheckDownload();

    // One tick of timer 1 or one paint: drives the game, checks the block list
    // and paints the loading screen until the game runs.
    void Tick();
    // The named "RARIZIZU" resource of mInstance as a new GDI+ image, or null.
    Gdiplus::Image* LoadResourceImage( const wchar_t* name );

    HINSTANCE mInstance;
    HWND mWindow;
    HWND mTopWindow;
    String mLoaderUrl;
    String mLoaderMD5;
    String mLoaderPath;
    u8 mUseLauncher;
    u8 mTempLoaderFile;
    u8 mBlocked;
    // 1 = the game's install folder could not be made or entered: there is
    // no loader path, and the loading screen shows mMessage.
    u8 mNoInstallFolder;
    float mBlockListProgress;
    u32 mFocusState;
    HMODULE mLoaderModule;
    LoaderCreateFunc mCreateFunc;
    LoaderDeleteFunc mDeleteFunc;
    LoaderSetupFunc mSetupFunc;
    LoaderUpdateFunc mUpdateFunc;
    LoaderRenderFunc mRenderFunc;
    LoaderMessageFunc mMessageFunc;
    LoaderProgressFunc mProgressFunc;
    ULONG_PTR mGdiplusToken;
    Gdiplus::Image* mLoadingImage;
    Gdiplus::Font* mSmallFont;
    Gdiplus::Font* mLargeFont;
    u32 mFrameIndex;
    u32 mFrameTime;
    u32 mLastTick;
    float mLoaderProgress;
    u32 mLoaderReceived; // body bytes the loader download has received, published by its worker
    Thread* mDownloadThread;
    CURL* mSession;
    MemoryBuffer mDownloadBuffer;
    // The unpack and digest of the finished loader download; null when none
    // runs. While it runs the body is the worker's and mDownloadBuffer is
    // empty; the worker gives it back (unpacked, with its digest, unless it
    // ran out of memory) and says how in mUnpackResult.
    Thread* mUnpackThread;
    MD5Digest mUnpackedDigest;
    u32 mUnpackResult; // kUnpack...; atomic access while mUnpackThread runs
    u8 mGameRunning;
    String mMessage;
    u32 mStallTick;
    u32 mStallReceived; // mLoaderReceived when mStallTick was last armed
    u32 mMirrorIndex;
    Array<String> mCdnAddresses;
    Array<String> mParamNames;
    Array<String> mParamValues;

private:
    // The steps of StartLoader; each answers false where the start ends.
    // The check of the file that held keeps open: a refusal sets mMessage,
    // and one for what the file holds closes held and gives the file up for
    // good.
    bool CheckLoaderFile( UniqueFileHandle& held );
    // Starts the launcher program with the file; mLoaderModule then says so.
    bool RunLauncher();
    // Loads the library, which must be the file held, marks it as this
    // control's and looks up its exports. A library that another control of
    // the process holds, or that lacks an export the game needs, is given
    // back.
    bool LoadLoaderLibrary( UniqueFileHandle& held );
    // Gives the page's pairs to the game's setup call, the first "foaparam"
    // with the plug-in's version; a close inside a call stops it.
    void HandOverParameters();

    // Forgets the loader's module and its functions (releases nothing).
    void ForgetLoader();
    // Empties the marker of the unloaded library and releases it.
    void ReleaseUnloadedModule();

    // CallScopes now open, and a shutdown asked for inside one of them.
    u32 mCallDepth = 0;
    bool mShutdownPending = false;
    // The library of an unloaded game whose release waits for the outermost
    // CallScope's end; its marker stays set until then, so that no control
    // of the process takes the library for its own meanwhile.
    UniqueModule mUnloadedModule;

    // Stops the current download and the unpack of a finished one, each
    // within the service's bound. A worker let go on the loader's session
    // takes the session with it, so the next attempt makes a new one; an
    // unpack worker let go frees the body it holds.
    void StopDownload();
    u8 mDownloadOnSession; // 1: mDownloadThread runs on mSession

    // The finished loader download, unpacked and hashed: true once the
    // unpack worker has given it back (mDownloadBuffer, mUnpackedDigest,
    // mUnpackResult).
    // The first call hands the body to a new worker (or, when no worker can
    // be started, unpacks it here).
    bool TakeUnpackedDownload();

    // What has become of the finished loader download: it is unpacked and
    // hashed once (kVerified), then saved until a save succeeds (kSaved); the
    // check answers true from then on, saving it again when the file is gone,
    // until a start refuses the saved file for what it holds (kRefused).
    enum class SavedDownload : u8
    {
        kNone,
        kVerified,
        kSaved,
        kRefused,
    };
    SavedDownload mSavedDownload;
};

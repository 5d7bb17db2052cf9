#pragma once

#include "Common/Types.h"
#include "Platform/Windows.h"

#include <wincrypt.h>

// One owning type per kind of platform handle. A UniqueHandle closes what it
// holds when it goes out of scope or is given another handle, so no exit path
// releases by hand. Each kind has its own traits type: a handle that is
// invalid at null (most kernel objects) can never be mixed with one that is
// invalid at INVALID_HANDLE_VALUE (files, searches), since the two are
// different C++ types. Not thread-safe: one owner at a time.
template <typename Traits>
class UniqueHandle
{
public:
    typedef typename Traits::Handle Handle;

    UniqueHandle() : mHandle( Traits::Invalid() ) {}
    explicit UniqueHandle( Handle handle ) : mHandle( handle ) {}
    ~UniqueHandle() { Reset(); }

    UniqueHandle( UniqueHandle&& other ) noexcept : mHandle( other.Release() ) {}
    UniqueHandle& operator=( UniqueHandle&& other ) noexcept
    {
        if( this != &other )
            Reset( other.Release() );
        return *this;
    }
    UniqueHandle( const UniqueHandle& ) = delete;
    UniqueHandle& operator=( const UniqueHandle& ) = delete;

    Handle Get() const { return mHandle; }
    bool IsValid() const { return mHandle != Traits::Invalid(); }
    explicit operator bool() const { return IsValid(); }

    // Gives the handle up without closing it: the caller owns it from now on.
    [[nodiscard]] Handle Release()
    {
        Handle handle = mHandle;
        mHandle = Traits::Invalid();
        return handle;
    }
    // Closes the handle held (if any) and takes the given one. The caller's
    // last error survives the close, so that an owner going out of scope on a
    // failure path does not change what GetLastError reports.
    void Reset( Handle handle = Traits::Invalid() )
    {
        Handle old = mHandle;
        mHandle = handle;
        if( old != Traits::Invalid() )
        {
            const DWORD lastError = GetLastError();
            Traits::Close( old );
            SetLastError( lastError );
        }
    }
    // Closes the handle held and gives the address of the empty slot, for an
    // API that returns a handle through a pointer argument.
    Handle* Receive()
    {
        Reset();
        return &mHandle;
    }

private:
    Handle mHandle;
};

// The traits of a handle kind that is invalid at null and closed by one
// function of the platform, so that such a kind is one line below.
template <typename HandleType, auto CloseFunction>
struct NullInvalidTraits
{
    typedef HandleType Handle;
    static Handle Invalid() { return Handle(); }
    static void Close( Handle handle ) { CloseFunction( handle ); }
};

// Kernel objects invalid at INVALID_HANDLE_VALUE: files opened by CreateFile,
// tool-help snapshots.
struct FileHandleTraits
{
    typedef HANDLE Handle;
    static Handle Invalid() { return INVALID_HANDLE_VALUE; }
    static void Close( Handle handle ) { CloseHandle( handle ); }
};

// Searches of FindFirstFile.
struct FindHandleTraits
{
    typedef HANDLE Handle;
    static Handle Invalid() { return INVALID_HANDLE_VALUE; }
    static void Close( Handle handle ) { FindClose( handle ); }
};

inline void CloseCertStore( HCERTSTORE store )
{
    CertCloseStore( store, 0 );
}

// Kernel objects invalid at null: events, threads, processes, mappings.
typedef UniqueHandle<NullInvalidTraits<HANDLE, &CloseHandle>> UniqueKernelHandle;
typedef UniqueHandle<FileHandleTraits> UniqueFileHandle;
typedef UniqueHandle<FindHandleTraits> UniqueFindHandle;
typedef UniqueHandle<NullInvalidTraits<HKEY, &RegCloseKey>> UniqueRegistryKey;
// A window hook of SetWindowsHookEx.
typedef UniqueHandle<NullInvalidTraits<HHOOK, &UnhookWindowsHookEx>> UniqueWindowHook;
// A library loaded by LoadLibrary: closing releases one load of it.
typedef UniqueHandle<NullInvalidTraits<HMODULE, &FreeLibrary>> UniqueModule;
typedef UniqueHandle<NullInvalidTraits<HCERTSTORE, &CloseCertStore>> UniqueCertStore;
typedef UniqueHandle<NullInvalidTraits<HCRYPTMSG, &CryptMsgClose>> UniqueCryptMessage;
typedef UniqueHandle<NullInvalidTraits<PCCERT_CONTEXT, &CertFreeCertificateContext>> UniqueCertContext;
// GDI objects deleted with DeleteObject: bitmaps, brushes, fonts, pens.
typedef UniqueHandle<NullInvalidTraits<HBITMAP, &DeleteObject>> UniqueBitmap;
typedef UniqueHandle<NullInvalidTraits<HBRUSH, &DeleteObject>> UniqueBrush;
typedef UniqueHandle<NullInvalidTraits<HFONT, &DeleteObject>> UniqueFont;
// Device contexts made by CreateCompatibleDC / CreateDC.
typedef UniqueHandle<NullInvalidTraits<HDC, &DeleteDC>> UniqueMemoryDc;
// A window of CreateWindowEx, destroyed with DestroyWindow (its own thread only).
typedef UniqueHandle<NullInvalidTraits<HWND, &DestroyWindow>> UniqueWindow;
// Global memory blocks of GlobalAlloc.
typedef UniqueHandle<NullInvalidTraits<HGLOBAL, &GlobalFree>> UniqueGlobalMemory;

// A window's device context from GetDC, given back with ReleaseDC to the
// same window.
class WindowDc
{
public:
    explicit WindowDc( HWND window ) : mWindow( window ), mDc( GetDC( window ) ) {}
    ~WindowDc()
    {
        if( mDc != _null )
            ReleaseDC( mWindow, mDc );
    }
    WindowDc( const WindowDc& ) = delete;
    WindowDc& operator=( const WindowDc& ) = delete;

    HDC Get() const { return mDc; }
    bool IsValid() const { return mDc != _null; }

private:
    HWND mWindow;
    HDC mDc;
};

// One paint of a window: BeginPaint, which validates the window's update
// region and gives the device context to paint it with, and EndPaint when
// the owner goes. EndPaint runs whatever BeginPaint answered, as each
// BeginPaint asks for its EndPaint.
class PaintDc
{
public:
    explicit PaintDc( HWND window ) : mWindow( window ), mPaint(), mDc( BeginPaint( window, &mPaint ) ) {}
    ~PaintDc() { EndPaint( mWindow, &mPaint ); }
    PaintDc( const PaintDc& ) = delete;
    PaintDc& operator=( const PaintDc& ) = delete;

    HDC Get() const { return mDc; }
    bool IsValid() const { return mDc != _null; }
    // The part of the client area to paint.
    const RECT& GetPaintRect() const { return mPaint.rcPaint; }

private:
    HWND mWindow;
    PAINTSTRUCT mPaint;
    HDC mDc;
};

// Puts a GDI object into a device context for the length of a scope and puts
// the previous one back at its end (before the object may be deleted).
class SelectedObject
{
public:
    SelectedObject( HDC dc, HGDIOBJ object ) : mDc( dc ), mPrevious( SelectObject( dc, object ) ) {}
    ~SelectedObject()
    {
        if( mPrevious != _null && mPrevious != HGDI_ERROR )
            SelectObject( mDc, mPrevious );
    }
    SelectedObject( const SelectedObject& ) = delete;
    SelectedObject& operator=( const SelectedObject& ) = delete;

private:
    HDC mDc;
    HGDIOBJ mPrevious;
};

/*
 * Redirects this module's GDI and GDI+ imports through wrappers that keep a balance for each kind
 * of object. Constructing a GdiObjectCount patches the import table on first use and then points
 * the shared sCounts at its own GdiCounts. From then on, a redirected call runs the real function
 * through its saved sReal pointer and reports the outcome to Made or Freed, which adjust the
 * current counts. Destroying the object clears sCounts but leaves the imports patched, so the
 * wrappers go on forwarding without counting. Calls that other modules make through their own
 * import tables are not seen.
 */
#pragma once

// Counts the GDI and GDI+ objects that the code of this test program makes
// and gives back. The platform under test answers 0 to GetGuiResources, so
// the program's own imports of the making and freeing functions are pointed
// at counting functions that call through to the real ones. The counts run
// while a GdiObjectCount lives; one at a time.
#include "GdiPlus.h"
#include "Platform/Windows.h"

#include <atomic>
#include <cstring>

namespace plugintest
{

// Apart from mMade, a field is a balance, up by one on a successful make and down by one on a
// successful free. Making two bitmaps and deleting one leaves mBitmaps at 1 and mMade at 2. The
// fields are atomic because drawing code may run on several threads.
struct GdiCounts
{
    std::atomic<int> mMemoryDcs{ 0 };
    std::atomic<int> mBitmaps{ 0 }; // made by CreateCompatibleBitmap, freed by DeleteObject
    std::atomic<int> mWindowDcs{ 0 };
    std::atomic<int> mGraphics{ 0 };
    std::atomic<int> mBrushes{ 0 };
    std::atomic<int> mStringFormats{ 0 };
    std::atomic<int> mFonts{ 0 };
    std::atomic<int> mFontFamilies{ 0 };
    std::atomic<int> mImages{ 0 };
    std::atomic<int> mStartups{ 0 };
    // This total does not go down, so it tells a run that freed everything from a run that made
    // nothing.
    std::atomic<int> mMade{ 0 }; // every object made, freed or not
};

namespace gdicount
{
// Null means no count is running. The variable is inline, so all source files that include this
// header share one pointer, and the wrappers report to the same counts.
inline GdiCounts* sCounts = _null;

// The pointer to member picks the balance to raise, so one function serves all kinds. A failed
// make changes nothing, since there is no object to give back later.
inline void Made( std::atomic<int> GdiCounts::*kind, bool success )
{
    if( sCounts != _null && success )
    {
        ++( sCounts->*kind );
        ++sCounts->mMade;
    }
}

// Nothing here checks that the object was made while counting. Freeing one made before the count
// began takes its balance from 0 to -1, so objects should be made and freed within the same
// GdiObjectCount.
inline void Freed( std::atomic<int> GdiCounts::*kind, bool success )
{
    if( sCounts != _null && success )
        --( sCounts->*kind );
}

// Puts replacement into every import slot of function from dll in this
// program's module; the real address goes to original.
inline bool PatchImport( const char* dll, const char* function, void* replacement, void** original )
{
    // GetModuleHandleW with null gives the load address of the program's executable. Offsets in
    // the image headers are relative to it, which is why base is added to each of them below.
    BYTE* base = reinterpret_cast<BYTE*>( GetModuleHandleW( _null ) );
    const IMAGE_NT_HEADERS* headers =
        reinterpret_cast<const IMAGE_NT_HEADERS*>( base + reinterpret_cast<IMAGE_DOS_HEADER*>( base )->e_lfanew );
    const IMAGE_DATA_DIRECTORY& imports = headers->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    bool patched = false;
    // The import table has one descriptor per DLL and ends with an empty one, recognised here by
    // its zero Name.
    for( IMAGE_IMPORT_DESCRIPTOR* entry = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>( base + imports.VirtualAddress );
         entry->Name != 0; ++entry )
    {
        // DLL names are compared without case because the linker may record them in either form.
        // Function names further down must match exactly.
        if( _stricmp( reinterpret_cast<const char*>( base + entry->Name ), dll ) != 0 )
            continue;
        // Two parallel arrays describe the imports of a DLL. The loader overwrites the FirstThunk
        // array with real addresses, while OriginalFirstThunk still leads to the names, so a name
        // found at index 3 belongs to the address in slot 3. Both pointers must advance together.
        IMAGE_THUNK_DATA* names = reinterpret_cast<IMAGE_THUNK_DATA*>( base + entry->OriginalFirstThunk );
        IMAGE_THUNK_DATA* slots = reinterpret_cast<IMAGE_THUNK_DATA*>( base + entry->FirstThunk );
        for( ; names->u1.AddressOfData != 0; ++names, ++slots )
        {
            // An import by ordinal carries a number and no name, so reading a name through it
            // would follow a meaningless offset.
            if( IMAGE_SNAP_BY_ORDINAL( names->u1.Ordinal ) )
                continue;
            const IMAGE_IMPORT_BY_NAME* name =
                reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>( base + names->u1.AddressOfData );
            if( std::strcmp( reinterpret_cast<const char*>( name->Name ), function ) != 0 )
                continue;
            DWORD protection = 0;
            // The slots can lie in read-only memory, where a plain write would fault. The old
            // protection is kept and put back after the write.
            VirtualProtect( &slots->u1.Function, sizeof( slots->u1.Function ), PAGE_READWRITE, &protection );
            // If the slot already holds the replacement, the saved address is left alone. Storing
            // it would make the wrapper its own "real" function, and it would call itself without
            // end. The address is saved before the slot changes, so a call arriving through the
            // new slot finds its target.
            if( slots->u1.Function != reinterpret_cast<ULONG_PTR>( replacement ) )
                *original = reinterpret_cast<void*>( slots->u1.Function );
            slots->u1.Function = reinterpret_cast<ULONG_PTR>( replacement );
            VirtualProtect( &slots->u1.Function, sizeof( slots->u1.Function ), protection, &protection );
            patched = true;
        }
    }
    // The search does not stop at the first match, so a function imported through several slots is
    // redirected in all of them. False means that no slot matched and original was not written.
    return patched;
}

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

// The leading :: fits functions declared at global scope. The GDI+ functions live in a namespace
// and are therefore declared in full below.
#define GDICOUNT_REAL( name ) inline decltype( &::name ) sReal##name = _null

GDICOUNT_REAL( CreateCompatibleDC );
GDICOUNT_REAL( DeleteDC );
GDICOUNT_REAL( CreateCompatibleBitmap );
GDICOUNT_REAL( DeleteObject );
GDICOUNT_REAL( GetDC );
GDICOUNT_REAL( ReleaseDC );
inline decltype( &GdipCreateFromHDC ) sRealGdipCreateFromHDC = _null;
inline decltype( &GdipDeleteGraphics ) sRealGdipDeleteGraphics = _null;
inline decltype( &GdipCreateSolidFill ) sRealGdipCreateSolidFill = _null;
inline decltype( &GdipDeleteBrush ) sRealGdipDeleteBrush = _null;
inline decltype( &GdipCreateStringFormat ) sRealGdipCreateStringFormat = _null;
inline decltype( &GdipDeleteStringFormat ) sRealGdipDeleteStringFormat = _null;
inline decltype( &GdipCreateFont ) sRealGdipCreateFont = _null;
inline decltype( &GdipDeleteFont ) sRealGdipDeleteFont = _null;
inline decltype( &GdipCreateFontFamilyFromName ) sRealGdipCreateFontFamilyFromName = _null;
inline decltype( &GdipDeleteFontFamily ) sRealGdipDeleteFontFamily = _null;
inline decltype( &GdipLoadImageFromStream ) sRealGdipLoadImageFromStream = _null;
inline decltype( &GdipDisposeImage ) sRealGdipDisposeImage = _null;
inline decltype( &GdiplusStartup ) sRealGdiplusStartup = _null;
inline decltype( &GdiplusShutdown ) sRealGdiplusShutdown = _null;
#undef GDICOUNT_REAL

// The wrappers share one pattern: call the real function, report whether it succeeded, return its
// result unchanged. Their signatures and calling conventions must equal those of the real
// functions, because callers reach them through the same import slots.
inline HDC WINAPI CountCreateCompatibleDC( HDC dc )
{
    HDC made = sRealCreateCompatibleDC( dc );
    Made( &GdiCounts::mMemoryDcs, made != _null );
    return made;
}
inline BOOL WINAPI CountDeleteDC( HDC dc )
{
    BOOL done = sRealDeleteDC( dc );
    Freed( &GdiCounts::mMemoryDcs, done != FALSE );
    return done;
}
inline HBITMAP WINAPI CountCreateCompatibleBitmap( HDC dc, int width, int height )
{
    HBITMAP made = sRealCreateCompatibleBitmap( dc, width, height );
    Made( &GdiCounts::mBitmaps, made != _null );
    return made;
}
inline BOOL WINAPI CountDeleteObject( HGDIOBJ object )
{
    // DeleteObject also takes pens, brushes, fonts and regions, which are not counted here. The
    // type has to be read before the call, as the handle is no longer valid once the object is
    // deleted.
    const bool bitmap = GetObjectType( object ) == OBJ_BITMAP;
    BOOL done = sRealDeleteObject( object );
    Freed( &GdiCounts::mBitmaps, bitmap && done != FALSE );
    return done;
}
inline HDC WINAPI CountGetDC( HWND window )
{
    HDC dc = sRealGetDC( window );
    Made( &GdiCounts::mWindowDcs, dc != _null );
    return dc;
}
inline int WINAPI CountReleaseDC( HWND window, HDC dc )
{
    // ReleaseDC returns 0 when the context was not released, and the balance then stays up.
    int done = sRealReleaseDC( window, dc );
    Freed( &GdiCounts::mWindowDcs, done != 0 );
    return done;
}
// The GDI+ C++ classes are inline wrappers over these flat functions, so constructing or
// destroying a Graphics in this program passes through here too.
inline GpStatus WINGDIPAPI CountGdipCreateFromHDC( HDC dc, GpGraphics** graphics )
{
    GpStatus status = sRealGdipCreateFromHDC( dc, graphics );
    Made( &GdiCounts::mGraphics, status == Ok );
    return status;
}
inline GpStatus WINGDIPAPI CountGdipDeleteGraphics( GpGraphics* graphics )
{
    GpStatus status = sRealGdipDeleteGraphics( graphics );
    Freed( &GdiCounts::mGraphics, status == Ok );
    return status;
}
inline GpStatus WINGDIPAPI CountGdipCreateSolidFill( ARGB colour, GpSolidFill** brush )
{
    GpStatus status = sRealGdipCreateSolidFill( colour, brush );
    Made( &GdiCounts::mBrushes, status == Ok );
    return status;
}
inline GpStatus WINGDIPAPI CountGdipDeleteBrush( GpBrush* brush )
{
    GpStatus status = sRealGdipDeleteBrush( brush );
    Freed( &GdiCounts::mBrushes, status == Ok );
    return status;
}
inline GpStatus WINGDIPAPI CountGdipCreateStringFormat( INT flags, LANGID language, GpStringFormat** format )
{
    GpStatus status = sRealGdipCreateStringFormat( flags, language, format );
    Made( &GdiCounts::mStringFormats, status == Ok );
    return status;
}
inline GpStatus WINGDIPAPI CountGdipDeleteStringFormat( GpStringFormat* format )
{
    GpStatus status = sRealGdipDeleteStringFormat( format );
    Freed( &GdiCounts::mStringFormats, status == Ok );
    return status;
}
inline GpStatus WINGDIPAPI CountGdipCreateFont( const GpFontFamily* family, REAL size, INT style, Unit unit,
                                                GpFont** font )
{
    GpStatus status = sRealGdipCreateFont( family, size, style, unit, font );
    Made( &GdiCounts::mFonts, status == Ok );
    return status;
}
inline GpStatus WINGDIPAPI CountGdipDeleteFont( GpFont* font )
{
    GpStatus status = sRealGdipDeleteFont( font );
    Freed( &GdiCounts::mFonts, status == Ok );
    return status;
}
inline GpStatus WINGDIPAPI CountGdipCreateFontFamilyFromName( const WCHAR* name, GpFontCollection* collection,
                                                              GpFontFamily** family )
{
    GpStatus status = sRealGdipCreateFontFamilyFromName( name, collection, family );
    Made( &GdiCounts::mFontFamilies, status == Ok );
    return status;
}
inline GpStatus WINGDIPAPI CountGdipDeleteFontFamily( GpFontFamily* family )
{
    GpStatus status = sRealGdipDeleteFontFamily( family );
    Freed( &GdiCounts::mFontFamilies, status == Ok );
    return status;
}
inline GpStatus WINGDIPAPI CountGdipLoadImageFromStream( IStream* stream, GpImage** image )
{
    GpStatus status = sRealGdipLoadImageFromStream( stream, image );
    Made( &GdiCounts::mImages, status == Ok );
    return status;
}
inline GpStatus WINGDIPAPI CountGdipDisposeImage( GpImage* image )
{
    GpStatus status = sRealGdipDisposeImage( image );
    Freed( &GdiCounts::mImages, status == Ok );
    return status;
}
inline Status WINAPI CountGdiplusStartup( ULONG_PTR* token, const GdiplusStartupInput* input,
                                          GdiplusStartupOutput* output )
{
    Status status = sRealGdiplusStartup( token, input, output );
    Made( &GdiCounts::mStartups, status == Ok );
    return status;
}
inline VOID WINAPI CountGdiplusShutdown( ULONG_PTR token )
{
    // The real shutdown returns no status, so it is counted as a success.
    sRealGdiplusShutdown( token );
    Freed( &GdiCounts::mStartups, true );
}

// Function is deduced from both replacement and real, so a wrapper whose type differs from that of
// its saved pointer does not compile. This check is lost once both are cast to void pointers.
template <typename Function>
bool Patch( const char* dll, const char* name, Function replacement, Function* real )
{
    return PatchImport( dll, name, reinterpret_cast<void*>( replacement ), reinterpret_cast<void**>( real ) );
}

// False when an import could not be found (the counts would then miss it).
inline bool Install()
{
    bool all = true;
    // The &= operator evaluates its right side even when all is already false, so one missing
    // import does not keep the later ones from being patched.
    all &= Patch( "gdi32.dll", "CreateCompatibleDC", &CountCreateCompatibleDC, &sRealCreateCompatibleDC );
    all &= Patch( "gdi32.dll", "DeleteDC", &CountDeleteDC, &sRealDeleteDC );
    all &= Patch( "gdi32.dll", "CreateCompatibleBitmap", &CountCreateCompatibleBitmap, &sRealCreateCompatibleBitmap );
    all &= Patch( "gdi32.dll", "DeleteObject", &CountDeleteObject, &sRealDeleteObject );
    all &= Patch( "user32.dll", "GetDC", &CountGetDC, &sRealGetDC );
    all &= Patch( "user32.dll", "ReleaseDC", &CountReleaseDC, &sRealReleaseDC );
    all &= Patch( "gdiplus.dll", "GdipCreateFromHDC", &CountGdipCreateFromHDC, &sRealGdipCreateFromHDC );
    all &= Patch( "gdiplus.dll", "GdipDeleteGraphics", &CountGdipDeleteGraphics, &sRealGdipDeleteGraphics );
    all &= Patch( "gdiplus.dll", "GdipCreateSolidFill", &CountGdipCreateSolidFill, &sRealGdipCreateSolidFill );
    all &= Patch( "gdiplus.dll", "GdipDeleteBrush", &CountGdipDeleteBrush, &sRealGdipDeleteBrush );
    all &= Patch( "gdiplus.dll", "GdipCreateStringFormat", &CountGdipCreateStringFormat, &sRealGdipCreateStringFormat );
    all &= Patch( "gdiplus.dll", "GdipDeleteStringFormat", &CountGdipDeleteStringFormat, &sRealGdipDeleteStringFormat );
    all &= Patch( "gdiplus.dll", "GdipCreateFont", &CountGdipCreateFont, &sRealGdipCreateFont );
    all &= Patch( "gdiplus.dll", "GdipDeleteFont", &CountGdipDeleteFont, &sRealGdipDeleteFont );
    all &= Patch( "gdiplus.dll", "GdipCreateFontFamilyFromName", &CountGdipCreateFontFamilyFromName,
                  &sRealGdipCreateFontFamilyFromName );
    all &= Patch( "gdiplus.dll", "GdipDeleteFontFamily", &CountGdipDeleteFontFamily, &sRealGdipDeleteFontFamily );
    all &=
        Patch( "gdiplus.dll", "GdipLoadImageFromStream", &CountGdipLoadImageFromStream, &sRealGdipLoadImageFromStream );
    all &= Patch( "gdiplus.dll", "GdipDisposeImage", &CountGdipDisposeImage, &sRealGdipDisposeImage );
    all &= Patch( "gdiplus.dll", "GdiplusStartup", &CountGdiplusStartup, &sRealGdiplusStartup );
    all &= Patch( "gdiplus.dll", "GdiplusShutdown", &CountGdiplusShutdown, &sRealGdiplusShutdown );
    return all;
}
} // namespace gdicount

class GdiObjectCount
{
public:
    GdiObjectCount()
    {
        // The static local runs Install once per program, and later objects reuse its result.
        // Patching comes before sCounts is set, so counting starts with the wrappers in place.
        static const bool installed = gdicount::Install();
        mInstalled = installed;
        gdicount::sCounts = &mCounts;
    }
    // Clearing the pointer keeps later calls from writing to counts that no longer exist. It does
    // so whichever object set it, so a second live object would stop being counted as well.
    ~GdiObjectCount() { gdicount::sCounts = _null; }
    // A copy would hold separate counts that sCounts does not point to, and its destructor would
    // end the counting of the first object.
    GdiObjectCount( const GdiObjectCount& ) = delete;
    GdiObjectCount& operator=( const GdiObjectCount& ) = delete;

    bool IsInstalled() const { return mInstalled; }
    // Every object made while counting has been freed again.
    bool AllGivenBack() const
    {
        // Each balance must be exactly 0, so a surplus of frees, such as -1, fails as a leak does.
        // Balances are compared one by one because a sum could let a leaked font and an extra
        // brush deletion cancel out.
        const GdiCounts& c = mCounts;
        return c.mMemoryDcs == 0 && c.mBitmaps == 0 && c.mWindowDcs == 0 && c.mGraphics == 0 && c.mBrushes == 0 &&
               c.mStringFormats == 0 && c.mFonts == 0 && c.mFontFamilies == 0 && c.mImages == 0 && c.mStartups == 0;
    }
    // The reference shows live values and is valid as long as this object exists.
    const GdiCounts& Counts() const { return mCounts; }

private:
    bool mInstalled = false;
    GdiCounts mCounts;
};

} // namespace plugintest

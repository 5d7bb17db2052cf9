/*
 * Copies a window's client area into a bitmap, then either saves it as PNG through GDI+ or
 * searches its pixels for a second colour. Both public functions start from CopyClientArea, where
 * an empty bitmap means failure. Scope objects free the handles, so the order of their
 * declarations is also the order of release, reversed.
 */
#include "PagePicture.h"

#include "Platform/UniqueHandle.h"

#include <objidl.h>

#include <gdiplus.h>

#include <memory>
#include <vector>

namespace
{
// GDI+ for the length of a scope.
class ScopedGdiplus
{
public:
    ScopedGdiplus()
    {
        Gdiplus::GdiplusStartupInput input;
        mStarted = Gdiplus::GdiplusStartup( &mToken, &input, _null ) == Gdiplus::Ok;
    }
    ~ScopedGdiplus()
    {
        // The token is valid only after a successful start.
        if( mStarted )
            Gdiplus::GdiplusShutdown( mToken );
    }
    ScopedGdiplus( const ScopedGdiplus& ) = delete;
    ScopedGdiplus& operator=( const ScopedGdiplus& ) = delete;

    bool IsStarted() const { return mStarted; }

private:
    ULONG_PTR mToken = 0;
    bool mStarted = false;
};

// A copy of the window's client area as it is on screen.
UniqueBitmap CopyClientArea( HWND window, int& width, int& height )
{
    RECT client = {};
    GetClientRect( window, &client );
    // A client rectangle starts at 0, 0, so right and bottom are the size. A minimized window can
    // have none, which ends in an empty bitmap.
    width = client.right;
    height = client.bottom;
    UniqueBitmap bitmap;
    if( width <= 0 || height <= 0 )
        return bitmap;
    WindowDc windowDc( window );
    if( !windowDc.IsValid() )
        return bitmap;
    UniqueMemoryDc dc( CreateCompatibleDC( windowDc.Get() ) );
    // Made from the window's context, not from dc: a new memory context holds a monochrome bitmap,
    // and a bitmap compatible with it would be monochrome too.
    bitmap.Reset( CreateCompatibleBitmap( windowDc.Get(), width, height ) );
    if( !dc || !bitmap )
        return UniqueBitmap();
    // Declared after dc so that it ends first. The bitmap must no longer be selected when
    // WindowShowsAnything passes it to GetDIBits.
    SelectedObject selected( dc.Get(), bitmap.Get() );
    if( !BitBlt( dc.Get(), 0, 0, width, height, windowDc.Get(), 0, 0, SRCCOPY ) )
        return UniqueBitmap();
    return bitmap;
}

bool FindPngEncoder( CLSID& encoder )
{
    UINT count = 0, size = 0;
    if( Gdiplus::GetImageEncodersSize( &count, &size ) != Gdiplus::Ok || size == 0 )
        return false;
    // The size is in bytes and covers the strings that the codec entries point to, so it is more
    // than count entries.
    std::vector<BYTE> storage( size );
    auto* codecs = reinterpret_cast<Gdiplus::ImageCodecInfo*>( storage.data() );
    if( Gdiplus::GetImageEncoders( count, size, codecs ) != Gdiplus::Ok )
        return false;
    for( UINT i = 0; i < count; ++i )
    {
        if( codecs[i].MimeType != _null && wcscmp( codecs[i].MimeType, L"image/png" ) == 0 )
        {
            // Copied out, because the entries vanish with storage. On false, encoder is left
            // unset.
            encoder = codecs[i].Clsid;
            return true;
        }
    }
    return false;
}
} // namespace

bool SaveWindowPicture( HWND window, const std::wstring& path, std::wstring& error )
{
    int width = 0, height = 0;
    UniqueBitmap bitmap = CopyClientArea( window, width, height );
    if( !bitmap )
    {
        error = L"the window cannot be read";
        return false;
    }
    // Declared before picture, so that the GDI+ bitmap is deleted before GDI+ shuts down.
    ScopedGdiplus gdiplus;
    CLSID encoder;
    if( !gdiplus.IsStarted() || !FindPngEncoder( encoder ) )
    {
        error = L"no PNG encoder";
        return false;
    }
    std::unique_ptr<Gdiplus::Bitmap> picture( Gdiplus::Bitmap::FromHBITMAP( bitmap.Get(), _null ) );
    if( !picture || picture->Save( path.c_str(), &encoder, _null ) != Gdiplus::Ok )
    {
        error = L"cannot write " + path;
        return false;
    }
    return true;
}

bool WindowShowsAnything( HWND window )
{
    int width = 0, height = 0;
    UniqueBitmap bitmap = CopyClientArea( window, width, height );
    if( !bitmap )
        return false;
    BITMAPINFO info = TopDownBitmapInfo( width, height );
    // Rows of 32-bit pixels need no padding, so width times height elements hold the whole
    // picture.
    std::vector<u32> pixels( static_cast<size_t>( width ) * static_cast<size_t>( height ) );
    UniqueMemoryDc dc( CreateCompatibleDC( _null ) );
    if( !dc ||
        GetDIBits( dc.Get(), bitmap.Get(), 0, static_cast<UINT>( height ), pixels.data(), &info, DIB_RGB_COLORS ) == 0 )
        return false;
    // The top byte carries no colour and is masked off: 0xFF102030 and 0x00102030 count as equal.
    for( u32 pixel : pixels )
        if( ( pixel & 0xFFFFFF ) != ( pixels[0] & 0xFFFFFF ) )
            return true;
    return false;
}

BITMAPINFO TopDownBitmapInfo( int width, int height )
{
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof( info.bmiHeader );
    info.bmiHeader.biWidth = width;
    // A negative height puts the top row first, so pixel x, y is element y * width + x.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

#include "Platform/CodePage.h"

#include "Platform/Windows.h"

namespace
{

constexpr u32 kLargestPlatformCount = 0x7FFFFFFF;

// The platform counts in int; the whole-text count is its -1.
int ToPlatformCount( u32 count )
{
    return ( count > kLargestPlatformCount ) ? -1 : static_cast<int>( count );
}

int ToPlatformSize( u32 size )
{
    return static_cast<int>( size > kLargestPlatformCount ? kLargestPlatformCount : size );
}

} // namespace

u32 CodePage::WideToAnsi( const wchar_t* text, u32 count, char* output, u32 outputSize )
{
    int written = WideCharToMultiByte( CP_ACP, 0, text, ToPlatformCount( count ), output, ToPlatformSize( outputSize ),
                                       _null, _null );
    return written > 0 ? static_cast<u32>( written ) : 0;
}

u32 CodePage::AnsiToWide( const char* text, u32 count, wchar_t* output, u32 outputSize )
{
    int written =
        MultiByteToWideChar( CP_ACP, 0, text, ToPlatformCount( count ), output, ToPlatformSize( outputSize ) );
    return written > 0 ? static_cast<u32>( written ) : 0;
}

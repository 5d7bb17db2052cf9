/*
 * Converts the line in two passes, one for the size and one for the bytes, then writes and flushes
 * it at once so that a reader on a pipe need not wait.
 */
#include "PageLog.h"

#include "Common/Types.h"
#include "Platform/Windows.h"

#include <cstdio>

void PageHostSay( const std::wstring& line )
{
    std::wstring text = L"pagehost: " + line + L"\n";
    int size = WideCharToMultiByte( CP_UTF8, 0, text.c_str(), static_cast<int>( text.size() ), _null, 0, _null, _null );
    // A failed conversion gives size 0 and prints nothing.
    std::string bytes( static_cast<size_t>( size > 0 ? size : 0 ), '\0' );
    if( size > 0 )
        WideCharToMultiByte( CP_UTF8, 0, text.c_str(), static_cast<int>( text.size() ), &bytes[0], size, _null, _null );
    fwrite( bytes.data(), 1, bytes.size(), stdout );
    fflush( stdout );
}

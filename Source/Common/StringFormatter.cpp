#include "Common/StringFormatter.h"

#include "Common/Log.h"

#include <cwchar>

namespace
{
const wchar_t* const kSource = L"..\\..\\Source\\Common\\StringFormatter";

// After a refused call: an empty text in the buffer when it can be written.
StringPtr Refused( wchar_t* buffer, u32 length )
{
    if( buffer == _null || length == 0 )
        return StringPtr();
    buffer[0] = 0;
    return StringPtr( buffer );
}
} // namespace

// ---- Formatting ------------------------------------------------------------

String StringFormatter::FormatString( const wchar_t* format, ... )
{
    LIB_ASSERT( format != _null, kSource, 19 );
    if( format == _null )
        return String();

    wchar_t buffer[kFormatStringUnits];
    // A formatter that fails before writing anything must not leave the
    // buffer's old contents behind as text.
    buffer[0] = 0;
    va_list arguments;
    va_start( arguments, format );
    FormatBufferRaw( buffer, kFormatStringUnits, format, arguments );
    va_end( arguments );
    buffer[kFormatStringUnits - 1] = 0;
    return String( buffer, String::kWholeText );
}

StringPtr StringFormatter::FormatBuffer( wchar_t* buffer, u32 length, const wchar_t* format, ... )
{
    LIB_ASSERT( buffer != _null && length != 0 && format != _null, kSource, 53 );
    if( buffer == _null || length == 0 || format == _null )
        return Refused( buffer, length );

    va_list arguments;
    va_start( arguments, format );
    StringPtr result = FormatBufferV( buffer, length, format, arguments );
    va_end( arguments );
    return result;
}

StringPtr StringFormatter::FormatBufferV( wchar_t* buffer, u32 length, const wchar_t* format, va_list arguments )
{
    LIB_ASSERT( buffer != _null && length != 0 && format != _null && arguments != _null, kSource, 104 );
    if( buffer == _null || length == 0 || format == _null || arguments == _null )
        return Refused( buffer, length );

    buffer[0] = 0;
    FormatBufferRaw( buffer, length, format, arguments );
    buffer[length - 1] = 0;
    return StringPtr( buffer );
}

int StringFormatter::FormatBufferRaw( wchar_t* buffer, std::size_t count, const wchar_t* format, va_list arguments )
{
    // The C runtime's own counted formatter (msvcrt), not mingw's replacement
    // that __USE_MINGW_ANSI_STDIO puts behind vswprintf: only msvcrt writes
    // "%p" as 16 upper-case digits without a prefix.
    return _vsnwprintf( buffer, count, format, arguments );
}

// ---- Splitting and path parts ----------------------------------------------

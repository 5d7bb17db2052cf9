#pragma once

#include "Common/Types.h"

// The platform's conversion between UTF-16 and the process's active ANSI
// code page (no flags, no default character). Keeps the Win32 headers away
// from the text code that needs the conversion. Any thread may call.
class CodePage
{
public:
    // Converts count input elements (0xFFFFFFFF: the whole text and its
    // terminator) into output, writing at most outputSize elements. With
    // outputSize 0 nothing is written and the needed length is returned;
    // otherwise the platform's result is returned: 0 on failure, including
    // an output too small, which the platform (Windows and Wine alike) has
    // then filled as far as it reaches, so output holds the cut result.
    static u32 WideToAnsi( const wchar_t* text, u32 count, char* output, u32 outputSize );
    static u32 AnsiToWide( const char* text, u32 count, wchar_t* output, u32 outputSize );
};

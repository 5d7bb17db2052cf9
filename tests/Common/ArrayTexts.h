#pragma once

#include "Common/Array.h"
#include "Common/String.h"

#include <string>
#include <vector>

// The texts of an array of Strings, for comparing with a list in a test.
inline std::vector<std::wstring> Texts( const Array<String>& array )
{
    std::vector<std::wstring> texts;
    for( u32 i = 0; i < array.GetLength(); ++i )
        texts.push_back( array[static_cast<s32>( i )].Str() );
    return texts;
}

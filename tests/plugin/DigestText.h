#pragma once

#include "Common/MD5.h"
#include "Common/String.h"

#include <string>
#include <vector>

// The MD5 text of bytes as the host compares it with a page's "libmd5".
inline std::wstring DigestText( const std::vector<unsigned char>& bytes )
{
    String text = MD5::ToString( MD5::Compute( bytes.data(), static_cast<u32>( bytes.size() ) ) );
    return text.Str();
}

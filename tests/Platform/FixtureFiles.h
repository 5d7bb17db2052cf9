#pragma once

// Paths of the helper programs and signed files that tests/fixtures builds.
#include <string>

namespace fixtures
{

// The build folder is a Unix path; Wine shows the Unix root as drive Z:.
inline std::wstring BuildPath( const std::string& relative )
{
    std::string unixPath = std::string( TEST_BINARY_DIR ) + "/tests/fixtures/" + relative;
    std::wstring path = L"Z:";
    for( char character : unixPath )
        path += character == '/' ? L'\\' : static_cast<wchar_t>( static_cast<unsigned char>( character ) );
    return path;
}

inline std::wstring ArgumentEcho()
{
    return BuildPath( "argument_echo.exe" );
}

inline std::wstring FixtureLibrary()
{
    return BuildPath( "fixture_library.dll" );
}

// unsigned.dll, signed.dll, altered.dll, untrusted.dll, test-root.cer
inline std::wstring Signed( const std::string& name )
{
    return BuildPath( "signed/" + name );
}

} // namespace fixtures

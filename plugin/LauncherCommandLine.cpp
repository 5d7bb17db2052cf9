#include "LauncherCommandLine.h"

#include "Common/StringEncoding.h"
#include "Common/StringFormatter.h"

#include <memory>

namespace
{
void Append( String& target, StringPtr text )
{
    target.Insert( target.Length(), text, text.Length() );
}

void AppendRepeated( String& target, wchar_t character, u32 count )
{
    const wchar_t one[2] = { character, 0 };
    for( u32 i = 0; i < count; ++i )
        target.Insert( target.Length(), one, 1 );
}

// The text as the launched process will see it after the conversion to the
// ANSI code page and back.
String ThroughAnsiCodePage( StringPtr text )
{
    std::unique_ptr<char[]> ansi( StringEncoding::UnicodeToAnsi( _null, 0, text.Str(), StringEncoding::kWholeText ) );
    std::unique_ptr<wchar_t[]> wide(
        StringEncoding::AnsiToUnicode( _null, 0, ansi.get(), StringEncoding::kWholeText ) );
    return String( wide.get() );
}
} // namespace

String QuoteArgument( StringPtr text )
{
    String quoted( L"\"" );
    u32 backslashes = 0;
    for( u32 i = 0; text[i] != 0; ++i )
    {
        const wchar_t character = text[i];
        if( character == L'\\' )
        {
            ++backslashes;
            continue;
        }
        if( character == L'"' )
            AppendRepeated( quoted, L'\\', 2 * backslashes + 1 );
        else
            AppendRepeated( quoted, L'\\', backslashes );
        AppendRepeated( quoted, character, 1 );
        backslashes = 0;
    }
    AppendRepeated( quoted, L'\\', 2 * backslashes );
    Append( quoted, L"\"" );
    return quoted;
}

String BuildLauncherCommandLine( StringPtr launcherPath, StringPtr gameFile, HWND window, StringPtr exeParam )
{
    String line( L"\"" );
    Append( line, ThroughAnsiCodePage( launcherPath ) );
    Append( line, L"\" " );
    Append( line, QuoteArgument( ThroughAnsiCodePage( gameFile ) ) );
    const s32 windowNumber = static_cast<s32>( static_cast<u32>( reinterpret_cast<UINT_PTR>( window ) ) );
    Append( line, StringFormatter::FormatString( L" %d", windowNumber ) );
    if( exeParam.Length() != 0 )
    {
        Append( line, L" " );
        Append( line, QuoteArgument( ThroughAnsiCodePage( exeParam ) ) );
    }
    return line;
}

#include "ArrayTexts.h"
#include "AssertCapture.h"
#include "Common/StringFormatter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

std::vector<std::wstring> Split( const wchar_t* text, const wchar_t* division, const wchar_t* trim )
{
    Array<String> pieces;
    StringFormatter::SplitString( text, pieces, division, trim );
    return Texts( pieces );
}

TEST( StringFormatterPathsTest, SplitStringKeepsEmptyPiecesButNotAnEmptyLastOne )
{
    struct Case
    {
        const wchar_t* text;
        std::vector<std::wstring> expected;
    };
    const Case cases[] = {
        { L"a|b", { L"a", L"b" } },
        { L"a||b", { L"a", L"", L"b" } },
        { L"|a", { L"", L"a" } },
        { L"a|", { L"a", L"" } },
        { L"a| ", { L"a" } },
        { L"a| |b", { L"a", L"", L"b" } },
        { L" a \t| b ", { L"a", L"b" } },
        { L"", { L"" } },
        { L"|", { L"", L"" } },
        { L"||", { L"", L"", L"" } },
        { L" \t ", {} },
        { L"10.0.0.1 | 10.0.0.2|x y", { L"10.0.0.1", L"10.0.0.2", L"x y" } },
    };
    for( const Case& c : cases )
        EXPECT_EQ( Split( c.text, L"|", L" \t" ), c.expected ) << "'" << std::wstring( c.text ).size() << "'";
}

TEST( StringFormatterPathsTest, SplitStringSeparatesAtAnyCharacterOfTheSet )
{
    EXPECT_EQ( ( std::vector<std::wstring>{ L"http:", L"", L"host", L"a", L"b" } ),
               Split( L"http://host/a;b", L"/;", L" \t" ) );
    // An empty trim set trims nothing.
    EXPECT_EQ( ( std::vector<std::wstring>{ L" a ", L" b" } ), Split( L" a | b", L"|", L"" ) );
}

TEST( StringFormatterPathsTest, SplitStringAppendsBehindWhatTheArrayHolds )
{
    Array<String> pieces;
    pieces.Add( String( L"one" ) );
    pieces.Add( String( L"two" ) );
    StringFormatter::SplitString( L"x|y", pieces, L"|", L" " );
    EXPECT_EQ( ( std::vector<std::wstring>{ L"one", L"two", L"x", L"y" } ), Texts( pieces ) );
}

TEST( StringFormatterPathsTest, SplitStringWithAnEmptyDivisionIsReported )
{
    struct Case
    {
        const wchar_t* text;
        std::vector<std::wstring> expected;
    };
    const Case cases[] = {
        { L" a|b ", { L"a|b" } },
        { L"  ", {} },
        { L"", { L"" } },
    };
    for( const Case& c : cases )
    {
        AssertCapture capture;
        EXPECT_EQ( Split( c.text, L"", L" " ), c.expected );
        EXPECT_TRUE( capture.Reported( L"division != L\"\"", L"..\\..\\Source\\Common\\StringFormatter:473" ) );
    }
    AssertCapture quiet;
    Split( L"a", L"|", L"" );
    EXPECT_TRUE( quiet.Empty() );
}

TEST( StringFormatterPathsTest, ExtensionIsAfterTheLastDotAnywhere )
{
    struct Case
    {
        const wchar_t* path;
        const wchar_t* withoutExtension;
        const wchar_t* extension;
    };
    const Case cases[] = {
        { L"archive.tar.gz", L"archive.tar", L"gz" },
        { L"readme", L"readme", L"" },
        { L"dir.d\\file", L"dir", L"d\\file" },
        { L".profile", L"", L"profile" },
        { L"file.", L"file", L"" },
        { L"", L"", L"" },
    };
    for( const Case& c : cases )
    {
        EXPECT_TRUE( StringFormatter::GetPathWithoutExtension( c.path ) == c.withoutExtension ) << c.path[0];
        EXPECT_TRUE( StringFormatter::GetExtension( c.path ) == c.extension ) << c.path[0];
    }
}

TEST( StringFormatterPathsTest, DirectoryUsesTheFirstSeparatorKindThatOccurs )
{
    struct Case
    {
        const wchar_t* path;
        bool fromEnd;
        const wchar_t* expected;
    };
    const Case cases[] = {
        { L"C:\\a\\b.txt", true, L"C:\\a" },
        { L"C:\\b.txt", true, L"C:" },
        { L"\\b", true, L"" },
        { L"b.txt", true, L"" },
        { L"C:b", true, L"C" },
        { L"a\\b/c", true, L"a" },
        { L"a/b/c", true, L"a/b" },
        { L"C:\\a\\b.txt", false, L"C:" },
        { L"a/b/c", false, L"a" },
        { L"", true, L"" },
    };
    for( const Case& c : cases )
    {
        String directory = StringFormatter::GetDirectory( c.path, c.fromEnd );
        EXPECT_TRUE( directory == c.expected ) << directory.Length() << " " << c.fromEnd;
    }
}

TEST( StringFormatterPathsTest, FileNameCutsDirectoryAndExtensionAsAsked )
{
    struct Case
    {
        const wchar_t* path;
        bool keepExtension;
        bool keepDirectory;
        const wchar_t* expected;
    };
    const Case cases[] = {
        { L"C:\\a\\b.txt", true, false, L"b.txt" }, { L"a/b/c.dll", true, false, L"c.dll" },
        { L"C:x.dll", true, false, L"x.dll" },      { L"dir\\", true, false, L"" },
        { L"a\\b/c", true, false, L"b/c" },         { L"plain", true, false, L"plain" },
        { L"C:\\a.d\\b", false, false, L"b" },      { L"dir\\.hidden", false, false, L"" },
        { L"x.tar.gz", false, false, L"x.tar" },    { L"a.d\\b", false, true, L"a" },
        { L"a.d\\b", true, true, L"a.d\\b" },       { L"", false, false, L"" },
    };
    for( const Case& c : cases )
    {
        String name = StringFormatter::GetFileName( c.path, c.keepExtension, c.keepDirectory );
        EXPECT_TRUE( name == c.expected ) << name.Length() << " " << c.keepExtension << c.keepDirectory;
    }
}

} // namespace

#include "Platform/FileHold.h"

#include "FileTestFolder.h"
#include "Platform/Windows.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

class FileHoldTest : public filetest::Folder
{
};

// A name is the held file only when it reaches the very file the hold is
// open on, however it is spelled: not a copy with the same bytes, not a file
// that merely has a similar name.
TEST_F( FileHoldTest, IsHeldFileKnowsTheFileByItsIdentityNotItsName )
{
    const std::wstring path = Path( L"loader" );
    filetest::WriteBytes( path, { 7, 7, 7 } );
    filetest::WriteBytes( Path( L"loader.dll" ), { 7, 7, 7 } );
    ASSERT_TRUE( CopyFileW( path.c_str(), Path( L"copy" ).c_str(), FALSE ) );
    ASSERT_TRUE( CreateHardLinkW( Path( L"link" ).c_str(), path.c_str(), _null ) );
    UniqueFileHandle held = HoldFileUnchanged( path.c_str() );
    ASSERT_TRUE( held.IsValid() );
    struct Case
    {
        std::wstring mName;
        bool mHeld;
    };
    const Case cases[] = {
        { path, true },
        { mRoot + L"\\.\\loader", true },
        { Path( L"LOADER" ), true },
        // another name of the same file
        { Path( L"link" ), true },
        { Path( L"loader.dll" ), false },
        { Path( L"copy" ), false },
        { Path( L"missing" ), false },
        { L"", false },
    };
    for( const Case& c : cases )
        EXPECT_EQ( IsHeldFile( held, c.mName.c_str() ), c.mHeld ) << std::string( c.mName.begin(), c.mName.end() );
    EXPECT_FALSE( IsHeldFile( UniqueFileHandle(), path.c_str() ) );
}

} // namespace

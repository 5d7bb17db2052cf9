#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LoaderStartFixture.h"

namespace
{
using plugintest::Call;
using plugintest::LoaderStartFixture;

std::wstring Environment( const std::wstring& name )
{
    wchar_t value[2048] = {};
    const DWORD length = GetEnvironmentVariableW( name.c_str(), value, 2048 );
    return length < 2048 ? std::wstring( value, length ) : std::wstring( L"<too long>" );
}

std::wstring MarkerOf( HMODULE module )
{
    wchar_t name[64];
    swprintf( name, 64, L"[ZentuLoader-%x]", static_cast<unsigned>( reinterpret_cast<UINT_PTR>( module ) ) );
    return name;
}

class LoaderStartTest : public LoaderStartFixture
{
};

TEST_F( LoaderStartTest, AcceptedUnsignedLoaderStartsAndUnloads )
{
    const std::wstring path = UseLoader( "sample_loader.dll" );
    ScopedAcceptedDigests digests( { DigestOf( path ) } );
    mHost.AddParameter( L"param0", L"a=1" );
    mHost.AddParameter( L"param1", L"b=2" );

    ASSERT_EQ( mHost.StartLoader( 1 ), 1 );
    const HMODULE module = mHost.mLoaderModule;
    EXPECT_EQ( GetModuleHandleW( path.c_str() ), module );
    EXPECT_EQ( Environment( MarkerOf( module ) ), path );
    EXPECT_NE( mHost.mProgressFunc, _null );
    const std::vector<Call> expected = {
        { "create", WindowText(), "", "", "", "1" },
        { "setup", "a", "1" },
        { "setup", "b", "2" },
    };
    EXPECT_EQ( Calls(), expected );
    EXPECT_NE( mHost.mDownloadThread, _null );

    ForgetCalls();
    mHost.UnloadLoader();
    EXPECT_EQ( Calls(), std::vector<Call>( { { "delete", WindowText() } } ) );
    EXPECT_EQ( mHost.mLoaderModule, _null );
    EXPECT_EQ( GetModuleHandleW( path.c_str() ), _null );
    EXPECT_EQ( Environment( MarkerOf( module ) ), L"" );
}

} // namespace

#include "Platform/Signature.h"

#include "../Common/LogCapture.h"
#include "FileTestFolder.h"
#include "FixtureFiles.h"
#include "Platform/Windows.h"
#include "TestRootTrust.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

// Names in failure messages instead of bytes.
void PrintTo( SignatureStatus status, std::ostream* stream )
{
    const char* names[] = { "NotSigned", "NotTrusted", "Trusted" };
    *stream << names[static_cast<int>( status )];
}

namespace
{

using fixtures::gTestRootTrusted;

const wchar_t kTestSigner[] = L"Foundation Test Signer";
const wchar_t kUntrustedSigner[] = L"Foundation Untrusted Signer";

TEST( VerifyFileSignature, AnswersEachKindOfFile )
{
    struct Case
    {
        const char* mFile;
        SignatureStatus mStatus;
        bool mNeedsTrustedRoot;
    };
    const Case cases[] = {
        { "signed.dll", SignatureStatus::Trusted, true },      { "altered.dll", SignatureStatus::NotTrusted, false },
        { "unsigned.dll", SignatureStatus::NotSigned, false }, { "untrusted.dll", SignatureStatus::NotTrusted, false },
        { "missing.dll", SignatureStatus::NotTrusted, false },
    };
    for( const Case& c : cases )
    {
        if( c.mNeedsTrustedRoot && !gTestRootTrusted )
        {
            ADD_FAILURE() << c.mFile << ": the test root could not be added to the machine's root store";
            continue;
        }
        std::wstring path = fixtures::Signed( c.mFile );
        EXPECT_EQ( VerifyFileSignature( path.c_str(), false ), c.mStatus ) << c.mFile;
    }
}

TEST( VerifyFileSignature, LifetimeSigningKeepsAnIntactSignatureTrusted )
{
    if( !gTestRootTrusted )
        GTEST_SKIP() << "the test root could not be added to the machine's root store";
    EXPECT_EQ( VerifyFileSignature( fixtures::Signed( "signed.dll" ).c_str(), true ), SignatureStatus::Trusted );
    EXPECT_EQ( VerifyFileSignature( fixtures::Signed( "altered.dll" ).c_str(), true ), SignatureStatus::NotTrusted );
}

TEST( GetFileSignerName, NamesTheSignerWhetherOrNotTrusted )
{
    struct Case
    {
        const char* mFile;
        const wchar_t* mName;
    };
    const Case cases[] = {
        { "signed.dll", kTestSigner },
        { "altered.dll", kTestSigner },
        { "untrusted.dll", kUntrustedSigner },
    };
    for( const Case& c : cases )
    {
        std::wstring path = fixtures::Signed( c.mFile );
        EXPECT_EQ( std::wstring( GetFileSignerName( path.c_str() ).Str() ), c.mName ) << c.mFile;
    }
}

TEST( GetFileSignerName, FileWithoutSignatureLogsTheQueryFailure )
{
    const char* files[] = { "unsigned.dll", "missing.dll" };
    for( const char* file : files )
    {
        LogCapture capture;
        capture.RouteLog();
        Log::mTimeStamp = false;
        String name = GetFileSignerName( fixtures::Signed( file ).c_str() );
        EXPECT_EQ( std::wstring( name.Str() ), L"" ) << file;
        ASSERT_FALSE( capture.mPieces.empty() ) << file;
        const std::wstring& line = capture.mPieces.front().mText;
        const std::wstring prefix = L"[ZT] CryptQueryObject fail ";
        ASSERT_EQ( line.compare( 0, prefix.size(), prefix ), 0 ) << file;
        std::wstring code = line.substr( prefix.size() );
        EXPECT_FALSE( code.empty() ) << file;
        EXPECT_EQ( code.find_first_not_of( L"0123456789abcdef" ), std::wstring::npos ) << file;
    }
}

} // namespace

#pragma once

// Makes the machine trust the test root of tests/fixtures for the test
// program that includes this header. The platform reads its trusted roots
// once per process, on the first chain it builds, so the root goes into the
// store before any test runs. It is added to the project's own Wine prefix
// and left there: other test processes may be relying on it at the same
// moment. Adding it needs the right to write the machine's root store.
#include "Common/Types.h"
#include "FileTestFolder.h"
#include "FixtureFiles.h"
#include "Platform/Windows.h"

#include <gtest/gtest.h>
#include <wincrypt.h>

#include <vector>

namespace fixtures
{

// Whether the test root could be added (set before the first test runs).
inline bool gTestRootTrusted = false;

class TrustTestRoot : public ::testing::Environment
{
public:
    void SetUp() override
    {
        std::vector<unsigned char> encoded = filetest::ReadBytes( Signed( "test-root.cer" ) );
        if( encoded.empty() )
            return;
        HCERTSTORE root = CertOpenStore( CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_LOCAL_MACHINE, L"Root" );
        if( root == _null )
            return;
        gTestRootTrusted = CertAddEncodedCertificateToStore( root, X509_ASN_ENCODING, encoded.data(),
                                                             static_cast<DWORD>( encoded.size() ),
                                                             CERT_STORE_ADD_USE_EXISTING, _null ) != FALSE;
        CertCloseStore( root, 0 );
    }
};

inline ::testing::Environment* const gTrustTestRoot = ::testing::AddGlobalTestEnvironment( new TrustTestRoot );

} // namespace fixtures

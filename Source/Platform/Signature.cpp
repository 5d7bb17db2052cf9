#include "Platform/Signature.h"

#include "Common/Log.h"
#include "Platform/UniqueHandle.h"
#include "Platform/Windows.h"

#include <softpub.h>
#include <wincrypt.h>
#include <wintrust.h>

#include <memory>

namespace
{

const u32 kSignerNameUnits = 1024;

// The largest signer record read from a file. The file says how large its
// record is; a real one (certificates named, counter-signatures and nested
// signatures included) takes a few kilobytes.
const DWORD kLargestSignerInfoBytes = 1024 * 1024;

// Whether the chain that the verification built for the file's signer ends in
// a root that the machine trusts. The verification's own answer does not say
// so everywhere: Wine accepts an intact signature from any root.
bool IsSignerChainTrusted( HANDLE state )
{
    CRYPT_PROVIDER_DATA* provider = WTHelperProvDataFromStateData( state );
    if( provider == _null )
        return false;
    CRYPT_PROVIDER_SGNR* signer = WTHelperGetProvSignerFromChain( provider, 0, FALSE, 0 );
    if( signer == _null || signer->pChainContext == _null )
        return false;
    CERT_CHAIN_POLICY_PARA policy = {};
    policy.cbSize = sizeof( policy );
    CERT_CHAIN_POLICY_STATUS status = {};
    status.cbSize = sizeof( status );
    return CertVerifyCertificateChainPolicy( CERT_CHAIN_POLICY_AUTHENTICODE, signer->pChainContext, &policy,
                                             &status ) &&
           status.dwError == 0;
}

} // namespace

SignatureStatus VerifyFileSignature( StringPtr path, bool lifetimeSigning )
{
    WINTRUST_FILE_INFO file = {};
    file.cbStruct = sizeof( file );
    file.pcwszFilePath = path.Str();
    file.hFile = _null;
    file.pgKnownSubject = _null;

    WINTRUST_DATA data = {};
    data.cbStruct = sizeof( data );
    data.dwUIChoice = WTD_UI_NONE;
    data.fdwRevocationChecks = WTD_REVOKE_NONE;
    data.dwUnionChoice = WTD_CHOICE_FILE;
    data.pFile = &file;
    // An explicit verify and close: Wine answers 0 for every file, unsigned and
    // altered ones included, when the state is cached automatically.
    data.dwStateAction = WTD_STATEACTION_VERIFY;
    data.dwProvFlags = WTD_REVOCATION_CHECK_NONE | ( lifetimeSigning ? WTD_LIFETIME_SIGNING_FLAG : 0 );
    data.dwUIContext = 0;

    GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    LONG result = WinVerifyTrust( _null, &action, &data );
    bool trusted = result == 0 && IsSignerChainTrusted( data.hWVTStateData );
    data.dwStateAction = WTD_STATEACTION_CLOSE;
    WinVerifyTrust( _null, &action, &data );

    if( static_cast<u32>( result ) == static_cast<u32>( TRUST_E_NOSIGNATURE ) )
        return SignatureStatus::NotSigned;
    return trusted ? SignatureStatus::Trusted : SignatureStatus::NotTrusted;
}

String GetFileSignerName( StringPtr path )
{
    UniqueCertStore store;
    UniqueCryptMessage message;
    if( !CryptQueryObject( CERT_QUERY_OBJECT_FILE, path.Str(), CERT_QUERY_CONTENT_FLAG_PKCS7_SIGNED_EMBED,
                           CERT_QUERY_FORMAT_FLAG_BINARY, 0, _null, _null, _null, store.Receive(), message.Receive(),
                           _null ) )
    {
        Log::OutputLog( L"[ZT] CryptQueryObject fail %x", GetLastError() );
        return String();
    }

    DWORD size = 0;
    if( !CryptMsgGetParam( message.Get(), CMSG_SIGNER_INFO_PARAM, 0, _null, &size ) || size > kLargestSignerInfoBytes )
    {
        Log::OutputLog( L"[ZT] CryptMsgGetParam size fail %x", GetLastError() );
        return String();
    }
    std::unique_ptr<u8[]> block( new u8[size] );
    if( !CryptMsgGetParam( message.Get(), CMSG_SIGNER_INFO_PARAM, 0, block.get(), &size ) )
    {
        Log::OutputLog( L"[ZT] CryptMsgGetParam fail %x", GetLastError() );
        return String();
    }

    const CMSG_SIGNER_INFO* signer = reinterpret_cast<const CMSG_SIGNER_INFO*>( block.get() );
    CERT_INFO wanted = {};
    wanted.Issuer = signer->Issuer;
    wanted.SerialNumber = signer->SerialNumber;
    UniqueCertContext certificate( CertFindCertificateInStore( store.Get(), X509_ASN_ENCODING | PKCS_7_ASN_ENCODING, 0,
                                                               CERT_FIND_SUBJECT_CERT, &wanted, _null ) );
    if( !certificate )
    {
        Log::OutputLog( L"[ZT] CertFindCertificateInStore fail %x", GetLastError() );
        return String();
    }

    wchar_t name[kSignerNameUnits];
    name[0] = 0;
    CertGetNameStringW( certificate.Get(), CERT_NAME_SIMPLE_DISPLAY_TYPE, 0, _null, name, kSignerNameUnits );
    return String( name );
}

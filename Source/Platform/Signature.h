#pragma once

#include "Common/String.h"
#include "Common/StringPtr.h"

// Queries about a file's Authenticode signature, on the platform's trust
// verification and certificate services. No state; any thread may call.

enum class SignatureStatus
{
    NotSigned,  // the file carries no signature
    NotTrusted, // anything else that is not Trusted: an invalid, altered,
                // expired or distrusted signature, an untrusted root, or a
                // file that cannot be examined (a missing one, say)
    Trusted,    // the signature is intact and its chain ends in a trusted root
};

// Verifies the file's signature with the generic Authenticode policy: no user
// interface, no revocation checks, lifetime signing when asked. Only a
// signature that the platform verified and whose certificate chain the
// platform trusts gives Trusted.
SignatureStatus VerifyFileSignature( StringPtr path, bool lifetimeSigning );

// The simple display name of the certificate that signed the file, cut to
// 1,023 characters; "" when the file has no readable signature (logged with
// the platform's error code; a signer record above 1 MiB counts as
// unreadable) or the certificate has no such name. The name is read whether
// or not the signature is trusted.
String GetFileSignerName( StringPtr path );

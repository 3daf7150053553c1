#pragma once

/// \file
/// Puts `SecTrust` in the place of OpenSSL's own verification of the servers that libcurl talks to.

#include <curl/curl.h>
#include <openssl/types.h>

#include "ZVFoundation/Platform/Security/SecCertificate.h"
#include "ZVFoundation/Platform/Values/NSArray.h"

namespace zv {

/// Accepts a server whose chain `SecTrust` trusts, or whose certificate `isExcused`. Any other ends
/// the transfer with `CURLE_PEER_FAILED_VERIFICATION`.
void applySystemTrust(CURL* easy);

/// Lets this host show this certificate, to every transfer and URL connection, until the process ends.
void excuseCertificate(const SecCertificate& certificate, const Ref<NSString>& host);
/// True after `excuseCertificate`, and for a host that may show any certificate.
bool isExcused(const SecCertificate& certificate, const Ref<NSString>& host);

/// \name The pieces of `applySystemTrust`, for a verification of one's own
/// @{

/// Has `hook` set up each TLS connection, and spares libcurl the loading of authorities.
void setTLSHook(CURL* easy, curl_ssl_ctx_callback hook, void* context);

/// For a hook: the handshake fails unless `verify` accepts the server.
CURLcode installVerification(void* sslContext, int (*verify)(X509_STORE_CTX*, void*), void* context);

/// The host that a running transfer is talking to, which redirects change.
Ref<NSString> currentHost(CURL* easy);

/// The server's certificate, then those that it sent along, which usually begin with it again.
/// Nil when the server's own is unusable.
Ref<NSArray> presentedCertificates(X509_STORE_CTX* store);

/// Leaves the verdict where libcurl looks for it, and gives what `verify` must return.
int concludeVerification(X509_STORE_CTX* store, bool isAccepted);
/// @}

}  // namespace zv

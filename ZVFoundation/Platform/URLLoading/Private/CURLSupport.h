#pragma once

#include <curl/curl.h>
#include <openssl/types.h>

#include <optional>
#include <string>

#include "ZVFoundation/Platform/Values/NSArray.h"
#include "ZVFoundation/Platform/Values/NSURL.h"

namespace zv {

/// \file
/// What every user of libcurl in the library does in the same way.

/// A new handle for the caller to clean up. Starts libcurl when it is the first.
CURL* newEasyHandle();

/// `text` as it may stand in one line of a protocol; nothing when it is nil, is not ASCII, or holds
/// a CR, LF or NUL.
std::optional<std::string> protocolText(const Ref<NSString>& text);

/// Sets the proxy (or none) and the FTP mode that `ProxySettings` names for a scheme.
void applyProxySettings(CURL* easy, const Ref<NSString>& scheme);

/// Accepts a TLS server whose chain `SecTrust` trusts, or whose host may show any certificate. Any
/// other ends the transfer with `CURLE_PEER_FAILED_VERIFICATION`.
void applySystemTrust(CURL* easy);

/// \name The pieces of `applySystemTrust`, for a verification of one's own
/// @{

/// Has `hook` set up each TLS connection, and spares libcurl the loading of authorities.
void setTLSHook(CURL* easy, curl_ssl_ctx_callback hook, void* context);

/// The host that a running transfer is talking to, which redirects change.
Ref<NSString> currentHost(CURL* easy);

/// The server's certificate, then those that it sent along, which usually begin with it again.
/// Nil when the server's own is unusable.
Ref<NSArray> presentedCertificates(X509_STORE_CTX* store);

/// Leaves the verdict where libcurl looks for it, and gives what the callback must return.
int concludeVerification(X509_STORE_CTX* store, bool isAccepted);
/// @}

}  // namespace zv

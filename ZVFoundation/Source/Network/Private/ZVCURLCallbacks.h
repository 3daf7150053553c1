#pragma once

#include <curl/curl.h>
#include <openssl/types.h>

#include <cstddef>

namespace zv {

/// The callbacks that every transfer shares. `transfer` is the `ZVCURL`.
extern "C" {

/// Writes the verbose log. Reads neither `easy` nor `transfer`.
int ZVCURLDebugCallback(CURL* easy, curl_infotype type, char* bytes, std::size_t length, void* transfer);

/// Puts `ZVCURLSSLVerify` in the place of OpenSSL's own verification.
CURLcode ZVCURLSSLCustomize(CURL* easy, void* sslContext, void* transfer);
int ZVCURLSSLVerify(X509_STORE_CTX* store, void* transfer);
}

}  // namespace zv

#pragma once

#include <openssl/err.h>
#include <openssl/x509.h>

#include "ZVFoundation/Platform/Objects/CHandle.h"
#include "ZVFoundation/Platform/Security/SecCertificate.h"

namespace zv {

using X509Handle = CHandle<X509, X509_free>;

/// Null unless `der` is a certificate and nothing more.
inline X509Handle decodeX509(const NSData& der) {
  const unsigned char* next = der.bytes();
  X509Handle x509(d2i_X509(nullptr, &next, static_cast<long>(der.length())));
  return next == der.bytes() + der.length() ? std::move(x509) : nullptr;
}

/// Nil when `x509` cannot be encoded.
inline Ref<SecCertificate> certificateFromX509(const X509* x509) {
  const int length = x509 ? i2d_X509(x509, nullptr) : 0;
  if (length <= 0) return nullptr;

  auto der = make<NSMutableData>();
  der->setLength(length);
  unsigned char* next = der->mutableBytes().data();
  i2d_X509(x509, &next);
  return SecCertificate::certificateWithData(der);
}

/// Takes back the errors that OpenSSL queues while this lives. We may be inside a handshake, which
/// would take them for its own.
class ScopedErrorMark {
 public:
  ScopedErrorMark() { ERR_set_mark(); }
  ScopedErrorMark(const ScopedErrorMark&) = delete;
  ScopedErrorMark& operator=(const ScopedErrorMark&) = delete;
  ~ScopedErrorMark() { ERR_pop_to_mark(); }
};

}  // namespace zv

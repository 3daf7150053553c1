#pragma once

#include <openssl/evp.h>

#include "ZVFoundation/Platform/Cryptography/Private/Buffers.h"
#include "ZVFoundation/Platform/Objects/CHandle.h"

namespace zv::crypto {

using PKey = CHandle<EVP_PKEY, EVP_PKEY_free>;
using PKeyContext = CHandle<EVP_PKEY_CTX, EVP_PKEY_CTX_free>;

/// The provider's own copy of a key, in the form that its class calls for.
struct Key {
  CSSMKeyHeader header = {};
  SecretBytes material;

  void requireUsage(uint32_t usage) const;
};

/// OpenSSL's name for RSA, DSA or Diffie-Hellman. Fails for any other algorithm.
const char* keyTypeName(CSSMAlgorithm algorithm);

PKeyContext contextForAlgorithm(CSSMAlgorithm algorithm);
PKeyContext contextForKey(const PKey& key);

/// Fails unless `key` is a sound public or private key of `algorithm`.
PKey decodeKey(const Key& key, CSSMAlgorithm algorithm);
/// The public or the private half of `pair`, with neither usage nor attributes.
Key encodeKey(const PKey& pair, CSSMAlgorithm algorithm, uint32_t keyClass);

/// Domain parameters in DER; for Diffie-Hellman, as in PKCS #3.
PKey decodeParameters(Bytes encoded, CSSMAlgorithm algorithm);
SecretBytes encodeParameters(const PKey& parameters);

}  // namespace zv::crypto

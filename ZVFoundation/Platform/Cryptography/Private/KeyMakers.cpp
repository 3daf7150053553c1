/*
 * Generates key pairs and domain parameters, and derives symmetric keys by PBKDF2 or a
 * Diffie-Hellman exchange. A generator keeps the parameters it adopted or made last, and
 * `generatePair` builds on them; RSA needs none and goes by the size alone. A deriver checks the
 * method, size and salt when it is made, and `derive` then feeds its parameter, a passphrase or a
 * peer's public value, to the chosen method.
 */
#include "ZVFoundation/Platform/Cryptography/Private/KeyMakers.h"

#include <openssl/core_names.h>
#include <openssl/dh.h>
#include <openssl/dsa.h>
#include <openssl/kdf.h>
#include <openssl/rsa.h>

#include <algorithm>
#include <climits>

namespace zv::crypto {
namespace {

/// No key, of whatever kind, is of use beyond this.
constexpr uint32_t kLargestKeySize = OPENSSL_RSA_MAX_MODULUS_BITS;

/// The size of DSA's q that FIPS 186 pairs with a p of this size.
int subgroupSizeFor(int primeSize) { return primeSize < 2048 ? 160 : 256; }

/// Runs the generation, of parameters or of a pair, that `context` has been set up for.
PKey generate(const PKeyContext& context) {
  EVP_PKEY* made = nullptr;
  require(EVP_PKEY_generate(context.get(), &made) == 1, CSSM_ERROR_INVALID_KEY_SIZE);
  return PKey(made);
}

OSSL_PARAM bytesSetting(const char* name, Bytes bytes) {
  // OpenSSL's constructor takes a mutable pointer, though these are inputs that the derivation
  // only reads. The bytes are not copied, so they must outlive the setting.
  return OSSL_PARAM_construct_octet_string(name, const_cast<uint8_t*>(bytes.data()), bytes.size());
}

/// The public key that `value` is in the group of `ownKey`. A peer may have left out leading zeros.
PKey peerKey(Bytes value, const PKey& ownKey) {
  std::vector<uint8_t> padded(static_cast<size_t>(EVP_PKEY_get_size(ownKey.get())));
  require(value.size() <= padded.size(), CSSM_ERROR_INVALID_KEY);
  // Aligns the value to the end: in a 2048-bit group, 255 bytes land at 1 to 255 and the first
  // stays zero. The size check above keeps the copy from running past the front.
  std::ranges::copy_backward(value, padded.end());

  PKey peer(required(EVP_PKEY_new()));
  // The group has to be in place before the value can be read as a key in it.
  require(EVP_PKEY_copy_parameters(peer.get(), ownKey.get()) == 1);
  require(EVP_PKEY_set1_encoded_public_key(peer.get(), padded.data(), padded.size()) == 1,
          CSSM_ERROR_INVALID_KEY);
  return peer;
}

}  // namespace

KeyPairGenerator::KeyPairGenerator(CSSMAlgorithm algorithm, uint32_t sizeInBits)
    : _algorithm(algorithm), _sizeInBits(sizeInBits) {}

int KeyPairGenerator::checkedSize() const {
  // A DSA or Diffie-Hellman pair from adopted parameters never gets here, so its generator may
  // have been given a size of 0.
  require(0 < _sizeInBits && _sizeInBits <= kLargestKeySize, CSSM_ERROR_INVALID_KEY_SIZE);
  return static_cast<int>(_sizeInBits);
}

// If decoding throws, the earlier parameters stay.
void KeyPairGenerator::adoptParameters(Bytes encoded) { _parameters = decodeParameters(encoded, _algorithm); }

SecretBytes KeyPairGenerator::generateParameters() {
  const PKeyContext context = contextForAlgorithm(_algorithm);
  const int size = checkedSize();
  require(EVP_PKEY_paramgen_init(context.get()) == 1);
  if (_algorithm == CSSM_ALGORITHM_DSA) {
    require(EVP_PKEY_CTX_set_dsa_paramgen_bits(context.get(), size) == 1);
    // A p of 1024 bits gets a q of 160, one of 2048 bits a q of 256.
    require(EVP_PKEY_CTX_set_dsa_paramgen_q_bits(context.get(), subgroupSizeFor(size)) == 1);
  } else {
    require(EVP_PKEY_CTX_set_dh_paramgen_prime_len(context.get(), size) == 1, CSSM_ERROR_UNKNOWN_ALGORITHM);
  }
  _parameters = generate(context);
  return encodeParameters(_parameters);
}

KeyPairGenerator::Pair KeyPairGenerator::generatePair() const {
  // A context made from the parameters carries the group, and with it the key size.
  const PKeyContext context = _parameters ? contextForKey(_parameters) : contextForAlgorithm(_algorithm);
  require(EVP_PKEY_keygen_init(context.get()) == 1);
  if (_algorithm == CSSM_ALGORITHM_RSA) {
    require(EVP_PKEY_CTX_set_rsa_keygen_bits(context.get(), checkedSize()) == 1, CSSM_ERROR_INVALID_KEY_SIZE);
  } else {
    require(_parameters != nullptr, CSSM_ERROR_INVALID_PARAMETERS);
  }
  const PKey pair = generate(context);
  return {encodeKey(pair, _algorithm, CSSM_KEY_PUBLIC), encodeKey(pair, _algorithm, CSSM_KEY_PRIVATE)};
}

KeyDeriver::KeyDeriver(const CSSMDerivation& derivation, Key baseKey)
    : _method(derivation.method),
      _keyAlgorithm(derivation.keyAlgorithm),
      _keyLength(derivation.keySizeInBits / CHAR_BIT),
      _baseKey(std::move(baseKey)),
      _iterations(derivation.iterations) {
  require(_method == CSSM_ALGORITHM_PBKDF2 || _method == CSSM_ALGORITHM_DH, CSSM_ERROR_UNKNOWN_ALGORITHM);
  const uint32_t size = derivation.keySizeInBits;
  // `_keyLength` was already divided, rounding down, so a size such as 100 bits has to be refused
  // here rather than yield a 12-byte key.
  require(0 < size && size <= kLargestKeySize && size % CHAR_BIT == 0, CSSM_ERROR_INVALID_KEY_SIZE);
  const Bytes salt = bytesOf(derivation.salt);
  _salt.assign(salt.begin(), salt.end());
}

Key KeyDeriver::derive(Bytes parameter) const {
  Key key;
  key.header.algorithm = _keyAlgorithm;
  key.header.keyClass = CSSM_KEY_SYMMETRIC;
  key.header.sizeInBits = static_cast<uint32_t>(_keyLength * CHAR_BIT);
  key.material = _method == CSSM_ALGORITHM_PBKDF2 ? stretch(parameter) : exchange(parameter);
  return key;
}

SecretBytes KeyDeriver::stretch(Bytes passphrase) const {
  const CHandle<EVP_KDF, EVP_KDF_free> function(
      required(EVP_KDF_fetch(libraryContext(), OSSL_KDF_NAME_PBKDF2, nullptr)));
  const CHandle<EVP_KDF_CTX, EVP_KDF_CTX_free> state(required(EVP_KDF_CTX_new(function.get())));

  // The settings point at these locals, the salt and the passphrase, all of which have to last
  // until `EVP_KDF_derive` returns.
  char digest[] = OSSL_DIGEST_NAME_SHA1;
  uint32_t iterations = _iterations;
  int allowsShortSalt = 1;
  const OSSL_PARAM settings[] = {OSSL_PARAM_construct_int(OSSL_KDF_PARAM_PKCS5, &allowsShortSalt),
                                 OSSL_PARAM_construct_utf8_string(OSSL_KDF_PARAM_DIGEST, digest, 0),
                                 OSSL_PARAM_construct_uint32(OSSL_KDF_PARAM_ITER, &iterations),
                                 bytesSetting(OSSL_KDF_PARAM_SALT, _salt),
                                 bytesSetting(OSSL_KDF_PARAM_PASSWORD, passphrase),
                                 OSSL_PARAM_construct_end()};
  SecretBytes material(_keyLength);
  require(EVP_KDF_derive(state.get(), material.data(), material.size(), settings) == 1,
          CSSM_ERROR_INVALID_PARAMETERS);
  return material;
}

SecretBytes KeyDeriver::exchange(Bytes peerValue) const {
  // Only this method uses the base key, so only here is it checked.
  _baseKey.requireUsage(CSSM_USAGE_DERIVE);
  require(_baseKey.header.keyClass == CSSM_KEY_PRIVATE, CSSM_ERROR_INVALID_KEY);
  const PKey ownKey = decodeKey(_baseKey, CSSM_ALGORITHM_DH);
  const PKey peer = peerKey(peerValue, ownKey);

  const PKeyContext context = contextForKey(ownKey);
  require(EVP_PKEY_derive_init(context.get()) == 1);
  // Without the padding, one secret in 256 would be a byte short.
  require(EVP_PKEY_CTX_set_dh_pad(context.get(), 1) == 1);
  require(EVP_PKEY_derive_set_peer(context.get(), peer.get()) == 1, CSSM_ERROR_INVALID_KEY);

  SecretBytes secret(static_cast<size_t>(EVP_PKEY_get_size(ownKey.get())));
  size_t length = secret.size();
  require(EVP_PKEY_derive(context.get(), secret.data(), &length) == 1, CSSM_ERROR_INVALID_KEY);
  require(_keyLength <= length, CSSM_ERROR_INVALID_KEY_SIZE);
  // The key is the front of the secret: 128 bits keep the first 16 of 256 bytes in a 2048-bit
  // group. A dropped leading zero would shift them all.
  secret.resize(_keyLength);
  return secret;
}

}  // namespace zv::crypto

/*
 * Moves asymmetric keys and domain parameters between OpenSSL objects and DER bytes, and checks
 * what a key may be used for. A `Form` picks the part of the key and the structure for both
 * `encode` and `decode`, so what one writes the other reads. Public Diffie-Hellman values are the
 * exception: they leave as bare bytes without DER.
 */
#include "ZVFoundation/Platform/Cryptography/Private/Keys.h"

#include <openssl/decoder.h>
#include <openssl/encoder.h>

#include "ZVFoundation/Platform/Cryptography/Private/Library.h"

namespace zv::crypto {
namespace {

/// What of a key is written, and in which DER structure.
struct Form {
  int selection;
  const char* structure;
};

constexpr Form kPublicForm{EVP_PKEY_PUBLIC_KEY, "SubjectPublicKeyInfo"};
// Selecting the pair gives a decoded private key its public half too.
constexpr Form kPrivateForm{EVP_PKEY_KEYPAIR, "PrivateKeyInfo"};
constexpr Form kParametersForm{EVP_PKEY_KEY_PARAMETERS, "type-specific"};

Form formOfClass(uint32_t keyClass) {
  // A symmetric key has no DER form and fails here.
  require(keyClass == CSSM_KEY_PUBLIC || keyClass == CSSM_KEY_PRIVATE, CSSM_ERROR_INVALID_KEY);
  return keyClass == CSSM_KEY_PUBLIC ? kPublicForm : kPrivateForm;
}

/// Bytes that OpenSSL has allocated for us.
struct LibraryBytes {
  LibraryBytes() = default;
  LibraryBytes(const LibraryBytes&) = delete;
  LibraryBytes& operator=(const LibraryBytes&) = delete;
  // Wipes before freeing, as the bytes may be a private key, and does nothing for null. Copies are
  // barred because two owners would free one block.
  ~LibraryBytes() { OPENSSL_clear_free(bytes, length); }

  SecretBytes copy() const { return {bytes, bytes + length}; }

  unsigned char* bytes = nullptr;
  size_t length = 0;
};

PKey decode(Bytes encoded, CSSMAlgorithm algorithm, Form form, CSSMResult whenDamaged) {
  require(!encoded.empty(), whenDamaged);
  EVP_PKEY* key = nullptr;
  const CHandle<OSSL_DECODER_CTX, OSSL_DECODER_CTX_free> decoder(required(OSSL_DECODER_CTX_new_for_pkey(
      &key, "DER", form.structure, keyTypeName(algorithm), form.selection, libraryContext(), nullptr)));
  const unsigned char* bytes = encoded.data();
  size_t length = encoded.size();
  // Success shows in `key`, which the decoder fills through the pointer it was given; if it stays
  // null, the next line raises `whenDamaged`.
  OSSL_DECODER_from_data(decoder.get(), &bytes, &length);
  return PKey(required(key, whenDamaged));
}

SecretBytes encode(const PKey& key, Form form) {
  const CHandle<OSSL_ENCODER_CTX, OSSL_ENCODER_CTX_free> encoder(
      required(OSSL_ENCODER_CTX_new_for_pkey(key.get(), form.selection, "DER", form.structure, nullptr)));
  LibraryBytes encoded;
  require(OSSL_ENCODER_to_data(encoder.get(), &encoded.bytes, &encoded.length) == 1);
  return encoded.copy();
}

SecretBytes publicValueOf(const PKey& pair) {
  LibraryBytes value;
  value.length = EVP_PKEY_get1_encoded_public_key(pair.get(), &value.bytes);
  require(value.length > 0);
  return value.copy();
}

}  // namespace

void Key::requireUsage(uint32_t usage) const {
  // The bits are alternatives: a key marked only for decryption fails for encryption, one marked
  // `CSSM_USAGE_ANY` passes for everything, and one without any bits passes for nothing.
  require((header.usage & (usage | CSSM_USAGE_ANY)) != 0, CSSM_ERROR_KEY_USAGE);
}

const char* keyTypeName(CSSMAlgorithm algorithm) {
  switch (algorithm) {
    case CSSM_ALGORITHM_RSA:
      return "RSA";
    case CSSM_ALGORITHM_DSA:
      return "DSA";
    case CSSM_ALGORITHM_DH:
      return "DH";
    default:
      throw Failure{CSSM_ERROR_UNKNOWN_ALGORITHM};
  }
}

PKeyContext contextForAlgorithm(CSSMAlgorithm algorithm) {
  return PKeyContext(required(EVP_PKEY_CTX_new_from_name(libraryContext(), keyTypeName(algorithm), nullptr)));
}

PKeyContext contextForKey(const PKey& key) {
  return PKeyContext(required(EVP_PKEY_CTX_new_from_pkey(libraryContext(), key.get(), nullptr)));
}

PKey decodeKey(const Key& key, CSSMAlgorithm algorithm) {
  require(key.header.algorithm == algorithm, CSSM_ERROR_INVALID_KEY);
  return decode(key.material, algorithm, formOfClass(key.header.keyClass), CSSM_ERROR_INVALID_KEY);
}

Key encodeKey(const PKey& pair, CSSMAlgorithm algorithm, uint32_t keyClass) {
  Key key;
  key.header.algorithm = algorithm;
  key.header.keyClass = keyClass;
  key.header.sizeInBits = static_cast<uint32_t>(EVP_PKEY_get_bits(pair.get()));
  // Such a value cannot go back through `decodeKey`, which expects DER; `peerKey` in the key
  // makers reads it together with the group of the own key.
  const bool isBareValue = algorithm == CSSM_ALGORITHM_DH && keyClass == CSSM_KEY_PUBLIC;
  key.material = isBareValue ? publicValueOf(pair) : encode(pair, formOfClass(keyClass));
  return key;
}

PKey decodeParameters(Bytes encoded, CSSMAlgorithm algorithm) {
  return decode(encoded, algorithm, kParametersForm, CSSM_ERROR_INVALID_PARAMETERS);
}

SecretBytes encodeParameters(const PKey& parameters) { return encode(parameters, kParametersForm); }

}  // namespace zv::crypto

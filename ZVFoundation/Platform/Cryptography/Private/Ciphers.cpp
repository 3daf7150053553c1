/*
 * Encrypts and decrypts through OpenSSL, with a symmetric cipher that puts out blocks as input
 * arrives, or with RSA, which gathers one block and transforms it at the end. Keys, modes and
 * paddings are checked at construction, so a bad combination fails before any input.
 * `StagedContext` then calls `begin`, `consume` and `end` in that order; `begin` sets the OpenSSL
 * state up afresh, so one context can serve several operations in turn.
 */
#include "ZVFoundation/Platform/Cryptography/Private/Ciphers.h"

#include <openssl/core_names.h>
#include <openssl/rsa.h>

#include <algorithm>
#include <climits>

namespace zv::crypto {
namespace {

struct CipherRule {
  CSSMAlgorithm algorithm;
  size_t shortestKey;
  size_t longestKey;
  const char* name;
};

constexpr CipherRule kCipherRules[] = {
    {CSSM_ALGORITHM_AES, 16, 16, "AES-128-CBC"},
    {CSSM_ALGORITHM_AES, 24, 24, "AES-192-CBC"},
    {CSSM_ALGORITHM_AES, 32, 32, "AES-256-CBC"},
    {CSSM_ALGORITHM_DES, 8, 8, "DES-CBC"},
    {CSSM_ALGORITHM_TRIPLE_DES, 24, 24, "DES-EDE3-CBC"},
    {CSSM_ALGORITHM_RC2, 1, 128, "RC2-CBC"},
    {CSSM_ALGORITHM_RC4, 1, 256, "RC4"},
};

/// OpenSSL counts in `int`, so longer input goes in pieces.
constexpr size_t kLongestPiece = size_t{1} << 30;

// A key of a known algorithm but no fitting length must not pass for an unknown algorithm. AES
// with 20 bytes matches three rows and fits none, so `failure` has become the key size error; an
// algorithm without a row keeps the first one.
const char* cipherNameFor(const Key& key) {
  CSSMResult failure = CSSM_ERROR_UNKNOWN_ALGORITHM;
  for (const CipherRule& rule : kCipherRules) {
    if (rule.algorithm != key.header.algorithm) continue;
    if (rule.shortestKey <= key.material.size() && key.material.size() <= rule.longestKey) return rule.name;
    failure = CSSM_ERROR_INVALID_KEY_SIZE;
  }
  throw Failure{failure};
}

void requireCipherOperation(const Key& key, Operation operation) {
  require(operation == Operation::encrypt || operation == Operation::decrypt, CSSM_ERROR_INVALID_CONTEXT);
  key.requireUsage(operation == Operation::encrypt ? CSSM_USAGE_ENCRYPT : CSSM_USAGE_DECRYPT);
}

class SymmetricCipher final : public StagedContext {
 public:
  SymmetricCipher(Key key, CSSMMode mode, CSSMPadding padding, Bytes iv)
      : _key(std::move(key)),
        _iv(iv.begin(), iv.end()),
        _cipher(required(EVP_CIPHER_fetch(libraryContext(), cipherNameFor(_key), nullptr),
                         CSSM_ERROR_UNKNOWN_ALGORITHM)) {
    require(suits(mode, padding), CSSM_ERROR_INVALID_PARAMETERS);
    // A longer vector is accepted and its tail ignored: AES reads 16 bytes, DES eight, and RC4
    // none, so an empty one will do there.
    require(std::ssize(_iv) >= EVP_CIPHER_get_iv_length(_cipher.get()), CSSM_ERROR_INVALID_PARAMETERS);
  }

 private:
  size_t blockSize() const { return static_cast<size_t>(EVP_CIPHER_get_block_size(_cipher.get())); }

  /// PKCS #5 is PKCS #7 for blocks of eight bytes, so one padding serves for both.
  bool suits(CSSMMode mode, CSSMPadding padding) const {
    if (blockSize() == 1) return mode == CSSMMode::none && padding == CSSMPadding::none;
    return mode == CSSMMode::cbcWithPaddingAndIV &&
           (padding == CSSMPadding::pkcs5 || padding == CSSMPadding::pkcs7);
  }

  void begin(Operation operation) override {
    requireCipherOperation(_key, operation);
    const int encrypts = operation == Operation::encrypt ? 1 : 0;
    // The cipher goes in first without a key, because the key length can only be set once the
    // cipher is known, and has to be set before the key is read. RC2 and RC4 take keys of many
    // lengths.
    require(EVP_CipherInit_ex2(_state.get(), _cipher.get(), nullptr, nullptr, encrypts, nullptr) == 1);
    applyKeySize();
    require(
        EVP_CipherInit_ex2(_state.get(), nullptr, _key.material.data(), _iv.data(), encrypts, nullptr) == 1,
        CSSM_ERROR_INVALID_KEY);
  }

  void applyKeySize() {
    require(EVP_CIPHER_CTX_set_key_length(_state.get(), static_cast<int>(_key.material.size())) == 1);
    if (_key.header.algorithm != CSSM_ALGORITHM_RC2) return;
    // RC2 has a strength setting apart from the key length. The two are kept equal: five bytes of
    // key give 5 * 8 = 40 effective bits.
    size_t effectiveBits = _key.material.size() * CHAR_BIT;
    const OSSL_PARAM settings[] = {OSSL_PARAM_construct_size_t(OSSL_CIPHER_PARAM_RC2_KEYBITS, &effectiveBits),
                                   OSSL_PARAM_construct_end()};
    require(EVP_CIPHER_CTX_set_params(_state.get(), settings) == 1);
  }

  void consume(Bytes input, Output& output) override {
    // A block that was held back may come out now; the second spare one lets `end` write in place.
    output.roomFor(input.size() + 2 * blockSize());
    while (!input.empty()) {
      const Bytes piece = input.first(std::min(input.size(), kLongestPiece));
      int written = 0;
      require(EVP_CipherUpdate(_state.get(), output.roomFor(piece.size() + blockSize()), &written,
                               piece.data(), static_cast<int>(piece.size())) == 1);
      output.advance(static_cast<size_t>(written));
      input = input.subspan(piece.size());
    }
  }

  void end(Output& output, Bytes) override {
    int written = 0;
    // Decryption fails here when the padding is wrong or the input was not a whole number of
    // blocks.
    require(EVP_CipherFinal_ex(_state.get(), output.roomFor(blockSize()), &written) == 1,
            CSSM_ERROR_INVALID_DATA);
    output.advance(static_cast<size_t>(written));
  }

  const Key _key;
  const std::vector<uint8_t> _iv;
  const CHandle<EVP_CIPHER, EVP_CIPHER_free> _cipher;
  const CHandle<EVP_CIPHER_CTX, EVP_CIPHER_CTX_free> _state{required(EVP_CIPHER_CTX_new())};
};

class RSACipher final : public StagedContext {
 public:
  explicit RSACipher(Key key) : _key(std::move(key)), _decoded(decodeKey(_key, CSSM_ALGORITHM_RSA)) {}

 private:
  size_t blockSize() const { return static_cast<size_t>(EVP_PKEY_get_size(_decoded.get())); }

  void begin(Operation operation) override {
    requireCipherOperation(_key, operation);
    const bool encrypts = operation == Operation::encrypt;
    require(encrypts || _key.header.keyClass == CSSM_KEY_PRIVATE, CSSM_ERROR_INVALID_KEY);
    require((encrypts ? EVP_PKEY_encrypt_init : EVP_PKEY_decrypt_init)(_state.get()) == 1);
    require(EVP_PKEY_CTX_set_rsa_padding(_state.get(), RSA_PKCS1_PADDING) == 1);
    _block.clear();
    _block.reserve(blockSize());  // OpenSSL wants an address even for an empty message.
  }

  void consume(Bytes input, Output&) override {
    // `_block` never outgrows the block size, so the subtraction cannot wrap. For a 2048-bit key
    // this lets through 256 bytes, though the padding leaves room for only 245 when encrypting;
    // `end` refuses a message in between.
    require(input.size() <= blockSize() - _block.size(), CSSM_ERROR_INVALID_DATA);
    _block.insert(_block.end(), input.begin(), input.end());
  }

  void end(Output& output, Bytes) override {
    const auto transform = isRunning(Operation::encrypt) ? EVP_PKEY_encrypt : EVP_PKEY_decrypt;
    // Goes in as the room there is and comes back as the bytes written, fewer than a block after
    // decryption.
    size_t length = blockSize();
    uint8_t* room = output.roomFor(length);
    require(transform(_state.get(), room, &length, _block.data(), _block.size()) == 1,
            CSSM_ERROR_INVALID_DATA);
    output.advance(length);
  }

  // `_decoded` is made from `_key`, and `_state` from `_decoded`, so these have to be declared in
  // this order.
  const Key _key;
  const PKey _decoded;
  const PKeyContext _state = contextForKey(_decoded);
  SecretBytes _block;
};

}  // namespace

std::unique_ptr<StagedContext> makeSymmetricCipher(Key key, CSSMMode mode, CSSMPadding padding, Bytes iv) {
  return std::make_unique<SymmetricCipher>(std::move(key), mode, padding, iv);
}

std::unique_ptr<StagedContext> makeAsymmetricCipher(Key key, CSSMPadding padding) {
  require(padding == CSSMPadding::pkcs1, CSSM_ERROR_INVALID_PARAMETERS);
  return std::make_unique<RSACipher>(std::move(key));
}

}  // namespace zv::crypto

/*
 * Computes digests, and signs or verifies messages, as staged contexts over OpenSSL. A table turns
 * the requested algorithm into a digest name and, for signatures, the kind of key it needs.
 * `begin` then resets the OpenSSL state, `consume` feeds it, and `end` puts out the digest or
 * signature, or only passes judgement when verifying. An empty message works too, since `update`
 * then skips `consume` and `end` still runs.
 */
#include "ZVFoundation/Platform/Cryptography/Private/Digests.h"

#include <algorithm>

namespace zv::crypto {
namespace {

using DigestState = CHandle<EVP_MD_CTX, EVP_MD_CTX_free>;

struct DigestRule {
  CSSMAlgorithm algorithm;
  const char* name;
};

constexpr DigestRule kDigestRules[] = {
    {CSSM_ALGORITHM_MD5, "MD5"},       {CSSM_ALGORITHM_SHA1, "SHA1"},     {CSSM_ALGORITHM_SHA224, "SHA224"},
    {CSSM_ALGORITHM_SHA256, "SHA256"}, {CSSM_ALGORITHM_SHA384, "SHA384"}, {CSSM_ALGORITHM_SHA512, "SHA512"},
};

struct SignatureRule {
  CSSMAlgorithm algorithm;
  const char* digestName;
  CSSMAlgorithm keyAlgorithm;
};

constexpr SignatureRule kSignatureRules[] = {
    {CSSM_ALGORITHM_MD5_WITH_RSA, "MD5", CSSM_ALGORITHM_RSA},
    {CSSM_ALGORITHM_SHA1_WITH_RSA, "SHA1", CSSM_ALGORITHM_RSA},
    {CSSM_ALGORITHM_SHA224_WITH_RSA, "SHA224", CSSM_ALGORITHM_RSA},
    {CSSM_ALGORITHM_SHA256_WITH_RSA, "SHA256", CSSM_ALGORITHM_RSA},
    {CSSM_ALGORITHM_SHA384_WITH_RSA, "SHA384", CSSM_ALGORITHM_RSA},
    {CSSM_ALGORITHM_SHA512_WITH_RSA, "SHA512", CSSM_ALGORITHM_RSA},
    {CSSM_ALGORITHM_SHA1_WITH_DSA, "SHA1", CSSM_ALGORITHM_DSA},
    {CSSM_ALGORITHM_SHA256_WITH_DSA, "SHA256", CSSM_ALGORITHM_DSA},
};

// The result refers into the table that was passed, so that table has to outlive it.
template <class Rule, size_t Count>
const Rule& ruleFor(CSSMAlgorithm algorithm, const Rule (&rules)[Count]) {
  const Rule* rule = std::ranges::find(rules, algorithm, &Rule::algorithm);
  require(rule != std::end(rules), CSSM_ERROR_UNKNOWN_ALGORITHM);
  return *rule;
}

class Digest final : public StagedContext {
 public:
  explicit Digest(const DigestRule& rule)
      : _digest(required(EVP_MD_fetch(libraryContext(), rule.name, nullptr), CSSM_ERROR_UNKNOWN_ALGORITHM)) {}

 private:
  void begin(Operation operation) override {
    require(operation == Operation::digest, CSSM_ERROR_INVALID_CONTEXT);
    require(EVP_DigestInit_ex2(_state.get(), _digest.get(), nullptr) == 1);
  }

  void consume(Bytes input, Output&) override {
    require(EVP_DigestUpdate(_state.get(), input.data(), input.size()) == 1);
  }

  void end(Output& output, Bytes) override {
    unsigned length = 0;
    // Room is asked for the longest digest OpenSSL has, and `advance` keeps what was made: 20
    // bytes for SHA1.
    require(EVP_DigestFinal_ex(_state.get(), output.roomFor(EVP_MAX_MD_SIZE), &length) == 1);
    output.advance(length);
  }

  const CHandle<EVP_MD, EVP_MD_free> _digest;
  const DigestState _state{required(EVP_MD_CTX_new())};
};

class Signature final : public StagedContext {
 public:
  // `decodeKey` refuses a key whose header names another algorithm than the rule, so an RSA key
  // fails here for a DSA signature.
  Signature(const SignatureRule& rule, Key key)
      : _digestName(rule.digestName), _key(std::move(key)), _decoded(decodeKey(_key, rule.keyAlgorithm)) {}

 private:
  void begin(Operation operation) override {
    // `start` clears the running operation before it calls `begin`, so the direction has to come
    // from the argument here, while `consume` and `end` can ask `isRunning`.
    const bool signs = operation == Operation::sign;
    require(signs || operation == Operation::verify, CSSM_ERROR_INVALID_CONTEXT);
    _key.requireUsage(signs ? CSSM_USAGE_SIGN : CSSM_USAGE_VERIFY);
    // Verifying takes a key of either class, as the private form is decoded with its public half.
    require(!signs || _key.header.keyClass == CSSM_KEY_PRIVATE, CSSM_ERROR_INVALID_KEY);
    const auto initialise = signs ? EVP_DigestSignInit_ex : EVP_DigestVerifyInit_ex;
    require(initialise(_state.get(), nullptr, _digestName, libraryContext(), nullptr, _decoded.get(),
                       nullptr) == 1,
            CSSM_ERROR_INVALID_KEY);
  }

  void consume(Bytes input, Output&) override {
    const auto absorb = isRunning(Operation::sign) ? EVP_DigestSignUpdate : EVP_DigestVerifyUpdate;
    require(absorb(_state.get(), input.data(), input.size()) == 1);
  }

  void end(Output& output, Bytes signature) override {
    if (isRunning(Operation::sign)) {
      sign(output);
    } else {
      verify(signature);
    }
  }

  void sign(Output& output) {
    // This is an upper bound. DSA signatures vary in length, so `length` comes back as the true
    // size.
    auto length = static_cast<size_t>(EVP_PKEY_get_size(_decoded.get()));
    uint8_t* room = output.roomFor(length);
    // An RSA key can be too short to hold the digest.
    require(EVP_DigestSignFinal(_state.get(), room, &length) == 1, CSSM_ERROR_INVALID_KEY_SIZE);
    output.advance(length);
  }

  void verify(Bytes signature) {
    require(!signature.empty(), CSSM_ERROR_VERIFY_FAILED);
    // OpenSSL answers 1 for a match, 0 for a mismatch and a negative number for some errors, so
    // anything but 1 has to count as a failure.
    const int verdict = EVP_DigestVerifyFinal(_state.get(), signature.data(), signature.size());
    require(verdict == 1, CSSM_ERROR_VERIFY_FAILED);
  }

  const char* const _digestName;
  const Key _key;
  const PKey _decoded;
  const DigestState _state{required(EVP_MD_CTX_new())};
};

}  // namespace

std::unique_ptr<StagedContext> makeDigest(CSSMAlgorithm algorithm) {
  return std::make_unique<Digest>(ruleFor(algorithm, kDigestRules));
}

std::unique_ptr<StagedContext> makeSignature(CSSMAlgorithm algorithm, Key key) {
  return std::make_unique<Signature>(ruleFor(algorithm, kSignatureRules), std::move(key));
}

}  // namespace zv::crypto

/*
 * Checks the cdsa* calls against the openssl command and, for Diffie-Hellman, against plain
 * modular arithmetic. The fixture attaches a provider before a test; afterwards it frees the
 * recorded keys, detaches and looks for leftover OpenSSL errors, so a call that must fail is also
 * checked for cleaning up. Many tests compare one-shot calls with staged ones, which open a
 * context, feed it pieces and end it with a final step. Results arrive in the shared `output`,
 * which take() copies and frees before the next call fills it.
 */
#include <openssl/core_names.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/provider.h>

#include <deque>

#include "Tests/DataProtection/Samples.h"
#include "ZVFoundation/Platform/Objects/CHandle.h"
#include "ZVFoundation/Source/DataProtection/CryptographicWrappers.h"

namespace zv {
namespace {

using namespace test;

/// An input item with its own bytes.
struct Input : CSSMData {
  // The assignments stand in the body because the base is built before `text`, and `bytes` must
  // point into the member, not into the argument.
  explicit Input(std::string content) : text(std::move(content)) {
    length = text.size();
    bytes = reinterpret_cast<uint8_t*>(text.data());
  }
  // A copy would keep `bytes` pointing into the string of the object it was copied from.
  Input(const Input&) = delete;

  std::string text;
};

std::string textOf(const CSSMData& item) { return {item.bytes, item.bytes + item.length}; }

/// The bytes of an output item, which is freed.
std::string take(CSSMData& item) {
  // The bytes are copied before they are freed. Leaving the item null and zero means that a second
  // take() yields an empty string instead of freeing twice.
  std::string text = textOf(item);
  free(std::exchange(item, {}).bytes);
  return text;
}

class Wrappers : public testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(cdsaCspAttach(&provider), CSSM_OK); }
  void TearDown() override {
    // Keys go first, since freeing them needs a provider that is still attached. Records that a
    // refused call never filled, or that a test has already freed, must be accepted here too.
    for (CSSMKey& key : _keys) EXPECT_EQ(cdsaFreeKey(provider, &key), CSSM_OK);
    EXPECT_EQ(cdsaCspDetach(provider), CSSM_OK);
    EXPECT_EQ(ERR_peek_error(), 0u) << "an entry was left in the host's error queue";
  }

  /// A record that is freed when the test ends.
  CSSMKey* newKey() { return &_keys.emplace_back(); }

  // `size` is in bits. The passphrase is the one given to referenceKey(), so the command can be
  // run with the same key.
  CSSMKey* derivedKey(CSSMAlgorithm algorithm, uint32_t size) {
    CSSMKey* key = newKey();
    EXPECT_EQ(cdsaDeriveKey(provider, "tide", 4, algorithm, size, key), CSSM_OK);
    return key;
  }

  /// The public and the private key, which are also written to the files of those names.
  std::pair<CSSMKey*, CSSMKey*> generatedPair(CSSMAlgorithm algorithm) {
    const std::pair pair = {newKey(), newKey()};
    EXPECT_EQ(cdsaGenerateKeyPair(provider, algorithm, 1024, pair.first, pair.second), CSSM_OK);
    folder.write("public", textOf(pair.first->data));
    folder.write("private", textOf(pair.second->data));
    return pair;
  }

  /// Runs a cipher in three steps: up to `split`, nothing, and the rest.
  std::string inStages(const CSSMKey* key, CDSAOperation operation, const std::string& text, size_t split) {
    const auto step = operation == CDSA_ENCRYPT ? cdsaStagedEncrypt : cdsaStagedDecrypt;
    const Input head(text.substr(0, split)), tail(text.substr(split));
    EXPECT_EQ(cdsaStagedEncDecrInit(provider, key, operation, &context), CSSM_OK);
    std::string result;
    // The null piece stands for a step without input, which must neither fail nor disturb the
    // stream. Each step may hand out some bytes, so all three outputs are joined; only the tail is
    // sent with the final flag.
    for (const CSSMData* piece : std::initializer_list<const CSSMData*>{&head, nullptr, &tail}) {
      EXPECT_EQ(step(context, piece == &tail, piece, &output), CSSM_OK);
      result += take(output);
    }
    EXPECT_EQ(CSSM_DeleteContext(context), CSSM_ERROR_INVALID_CONTEXT);
    return result;
  }

  CSSMProviderHandle provider = 0;
  CSSMContextHandle context = 0;
  CSSMData output = {};
  // 37 bytes are no multiple of an 8- or 16-byte block: AES gets two full blocks and 5 bytes over,
  // so padding is exercised.
  const Input message{noise(37)};
  const ScratchFolder folder;

 private:
  // A deque keeps its elements in place when it grows at the end, so pointers from newKey() stay
  // valid; a vector would move the records.
  std::deque<CSSMKey> _keys;
};

TEST_F(Wrappers, CiphersMatchTheOpenSSLCommandWhereverTheInputIsSplit) {
  const struct {
    CSSMAlgorithm algorithm;
    uint32_t size;
    const char* name;
  } cases[] = {{CSSM_ALGORITHM_AES, 128, "aes-128-cbc"}, {CSSM_ALGORITHM_AES, 192, "aes-192-cbc"},
               {CSSM_ALGORITHM_DES, 64, "des-cbc"},      {CSSM_ALGORITHM_TRIPLE_DES, 192, "des-ede3-cbc"},
               {CSSM_ALGORITHM_RC2, 128, "rc2-cbc"},     {CSSM_ALGORITHM_RC2, 40, "rc2-40-cbc"},
               {CSSM_ALGORITHM_RC4, 128, "rc4"},         {CSSM_ALGORITHM_RC4, 40, "rc4-40"}};
  for (const auto& [algorithm, size, name] : cases) {
    SCOPED_TRACE(name);
    const CSSMKey* key = derivedKey(algorithm, size);
    const Input ciphertext(referenceCiphertext(name, referenceKey("tide", size / 8), message.text));
    EXPECT_EQ(cdsaEncrypt(provider, key, &message, &output), CSSM_OK);
    EXPECT_EQ(take(output), ciphertext.text);
    EXPECT_EQ(cdsaDecrypt(provider, key, &ciphertext, &output), CSSM_OK);
    EXPECT_EQ(take(output), message.text);
    for (size_t split = 0; split <= message.length; ++split) {
      EXPECT_EQ(inStages(key, CDSA_ENCRYPT, message.text, split), ciphertext.text);
    }
    for (size_t split = 0; split <= ciphertext.length; ++split) {
      EXPECT_EQ(inStages(key, CDSA_DECRYPT, ciphertext.text, split), message.text);
    }
  }
  // The null argument means the process-wide default library context. OpenSSL 3 keeps DES, RC2 and
  // RC4 in the legacy provider, so the wrappers have to reach them without loading it there.
  EXPECT_FALSE(OSSL_PROVIDER_available(nullptr, "legacy")) << "the host's OpenSSL was changed";
}

TEST_F(Wrappers, UnfitKeysAndAlgorithmsAreRefused) {
  const struct {
    CSSMAlgorithm algorithm;
    uint32_t size;
    CSSMResult result;
  } cases[] = {{CSSM_ALGORITHM_RC5, 128, CSSM_ERROR_UNKNOWN_ALGORITHM},
               {CSSM_ALGORITHM_ASC, 128, CSSM_ERROR_UNKNOWN_ALGORITHM},
               {CSSM_ALGORITHM_AES, 64, CSSM_ERROR_INVALID_KEY_SIZE},
               {CSSM_ALGORITHM_RSA, 128, CSSM_ERROR_INVALID_KEY},
               {CSSM_ALGORITHM_DSA, 128, 0x80010801}};
  // derivedKey() expects success for each row, so the refusal must come from cdsaEncrypt():
  // deriving does not ask whether the algorithm can use a key of that size.
  for (const auto& [algorithm, size, result] : cases) {
    EXPECT_EQ(cdsaEncrypt(provider, derivedKey(algorithm, size), &message, &output), result) << algorithm;
  }
  EXPECT_EQ(cdsaDigest(provider, CSSM_ALGORITHM_AES, &message, &output), CSSM_ERROR_UNKNOWN_ALGORITHM);
  EXPECT_EQ(cdsaDeriveKey(provider, "", 0, CSSM_ALGORITHM_AES, 130, newKey()), CSSM_ERROR_INVALID_KEY_SIZE);
  EXPECT_EQ(cdsaDeriveKey(provider, nullptr, 4, CSSM_ALGORITHM_AES, 128, newKey()),
            CSSM_ERROR_INVALID_POINTER);
  EXPECT_EQ(cdsaGenerateKeyPair(provider, CSSM_ALGORITHM_AES, 1024, newKey(), newKey()),
            CSSM_ERROR_UNKNOWN_ALGORITHM);
  for (const CSSMAlgorithm algorithm : {CSSM_ALGORITHM_RSA, CSSM_ALGORITHM_DSA}) {
    EXPECT_EQ(cdsaGenerateKeyPair(provider, algorithm, 64, newKey(), newKey()), CSSM_ERROR_INVALID_KEY_SIZE);
  }
}

TEST_F(Wrappers, DigestsMatchTheOpenSSLCommand) {
  const std::pair<CSSMAlgorithm, const char*> cases[] = {
      {CSSM_ALGORITHM_MD5, "md5"},       {CSSM_ALGORITHM_SHA1, "sha1"},
      {CSSM_ALGORITHM_SHA224, "sha224"}, {CSSM_ALGORITHM_SHA256, "sha256"},
      {CSSM_ALGORITHM_SHA384, "sha384"}, {CSSM_ALGORITHM_SHA512, "sha512"}};
  for (const auto& [algorithm, name] : cases) {
    SCOPED_TRACE(name);
    const std::string expected = outputOf({"openssl", name, "-binary"}, message.text);
    EXPECT_EQ(cdsaDigest(provider, algorithm, &message, &output), CSSM_OK);
    EXPECT_EQ(take(output), expected);
    for (size_t split = 0; split <= message.length; ++split) {
      const Input head(message.text.substr(0, split)), tail(message.text.substr(split));
      ASSERT_EQ(cdsaStagedDigestInit(provider, algorithm, &context), CSSM_OK);
      EXPECT_EQ(cdsaStagedDigest(context, 0, &head, nullptr), CSSM_OK);
      EXPECT_EQ(cdsaStagedDigest(context, 1, &tail, &output), CSSM_OK);
      EXPECT_EQ(take(output), expected);
    }
  }
}

TEST_F(Wrappers, SignaturesPassToAndFromTheOpenSSLCommand) {
  const struct {
    CSSMAlgorithm keyAlgorithm;
    CSSMAlgorithm algorithm;
    const char* digest;
  } cases[] = {{CSSM_ALGORITHM_RSA, CSSM_ALGORITHM_MD5_WITH_RSA, "md5"},
               {CSSM_ALGORITHM_RSA, CSSM_ALGORITHM_SHA1_WITH_RSA, "sha1"},
               {CSSM_ALGORITHM_RSA, CSSM_ALGORITHM_SHA224_WITH_RSA, "sha224"},
               {CSSM_ALGORITHM_RSA, CSSM_ALGORITHM_SHA256_WITH_RSA, "sha256"},
               {CSSM_ALGORITHM_RSA, CSSM_ALGORITHM_SHA384_WITH_RSA, "sha384"},
               {CSSM_ALGORITHM_RSA, CSSM_ALGORITHM_SHA512_WITH_RSA, "sha512"},
               {CSSM_ALGORITHM_DSA, CSSM_ALGORITHM_SHA1_WITH_DSA, "sha1"},
               {CSSM_ALGORITHM_DSA, CSSM_ALGORITHM_SHA256_WITH_DSA, "sha256"}};
  const Input head(message.text.substr(0, 11)), tail(message.text.substr(11)), empty("");
  for (const auto& [keyAlgorithm, algorithm, digest] : cases) {
    SCOPED_TRACE(algorithm);
    const auto [publicKey, privateKey] = generatedPair(keyAlgorithm);

    // DSA signatures contain a random number and differ from call to call, so results are judged
    // by verification instead of being compared byte for byte.
    EXPECT_EQ(cdsaSign(provider, privateKey, algorithm, &message, &output), CSSM_OK);
    folder.write("whole", take(output));
    ASSERT_EQ(cdsaStagedSignVerifyInit(provider, privateKey, algorithm, CDSA_SIGN, &context), CSSM_OK);
    // Signing has no final flag: a null output means that more follows, and the step with an
    // output finishes the signature.
    EXPECT_EQ(cdsaStagedSign(context, &head, nullptr), CSSM_OK);
    EXPECT_EQ(cdsaStagedSign(context, &tail, &output), CSSM_OK);
    folder.write("staged", take(output));
    for (const char* name : {"whole", "staged"}) {
      EXPECT_EQ(outputOf({"openssl", digest, "-verify", folder / "public", "-signature", folder / name},
                         message.text),
                "Verified OK\n");
    }

    const Input signature(outputOf({"openssl", digest, "-sign", folder / "private"}, message.text));
    EXPECT_EQ(cdsaVerify(provider, publicKey, algorithm, &message, &signature), CSSM_OK);
    EXPECT_EQ(cdsaVerify(provider, publicKey, algorithm, &head, &signature), CSSM_ERROR_VERIFY_FAILED);
    // Neither item has the form of a signature. Both must count as a failed check, not as some
    // other error, and entries that OpenSSL queues for them must be gone by TearDown().
    for (const Input* forged : {&empty, &message}) {
      EXPECT_EQ(cdsaVerify(provider, publicKey, algorithm, &message, forged), CSSM_ERROR_VERIFY_FAILED);
    }
    // Here the signature plays the part that the output has in signing: null until the last step.
    // With the empty piece last, only 11 of the 37 signed bytes were fed, so the check must fail.
    for (const Input* last : {&tail, &empty}) {
      ASSERT_EQ(cdsaStagedSignVerifyInit(provider, publicKey, algorithm, CDSA_VERIFY, &context), CSSM_OK);
      EXPECT_EQ(cdsaStagedVerify(context, &head, nullptr), CSSM_OK);
      EXPECT_EQ(cdsaStagedVerify(context, last, &signature),
                last == &tail ? CSSM_OK : CSSM_ERROR_VERIFY_FAILED);
    }
  }
}

TEST_F(Wrappers, RSACiphertextPassesToAndFromTheOpenSSLCommand) {
  const auto [publicKey, privateKey] = generatedPair(CSSM_ALGORITHM_RSA);
  const std::vector<std::string> decryption = {"openssl", "pkeyutl", "-decrypt", "-inkey",
                                               folder / "private"};
  EXPECT_EQ(cdsaEncrypt(provider, publicKey, &message, &output), CSSM_OK);
  EXPECT_EQ(outputOf(decryption, take(output)), message.text);
  EXPECT_EQ(outputOf(decryption, inStages(publicKey, CDSA_ENCRYPT, message.text, 5)), message.text);

  const Input ciphertext(
      outputOf({"openssl", "pkeyutl", "-encrypt", "-pubin", "-inkey", folder / "public"}, message.text));
  EXPECT_EQ(cdsaDecrypt(provider, privateKey, &ciphertext, &output), CSSM_OK);
  EXPECT_EQ(take(output), message.text);
  // A ciphertext under a 1024-bit key is 128 bytes long and cannot be decrypted in part, so the 50
  // bytes of the first step have to be held until the final one.
  EXPECT_EQ(inStages(privateKey, CDSA_DECRYPT, ciphertext.text, 50), message.text);
  EXPECT_EQ(inStages(privateKey, CDSA_DECRYPT, inStages(publicKey, CDSA_ENCRYPT, "", 0), 0), "");

  // Of the 128 bytes, PKCS #1 v1.5 padding needs at least 11, which leaves 117 for the message:
  // 118 is the first length that cannot fit, and 129 exceeds the modulus itself.
  for (const size_t length : {118, 129}) {
    const Input tooLong(noise(length));
    EXPECT_EQ(cdsaEncrypt(provider, publicKey, &tooLong, &output), CSSM_ERROR_INVALID_DATA);
  }
}

TEST_F(Wrappers, EachHalfOfAPairServesItsOwnOperationsOnly) {
  const auto [publicKey, privateKey] = generatedPair(CSSM_ALGORITHM_RSA);
  const CSSMAlgorithm algorithm = CSSM_ALGORITHM_SHA256_WITH_RSA;
  EXPECT_EQ(cdsaEncrypt(provider, privateKey, &message, &output), CSSM_ERROR_KEY_USAGE);
  EXPECT_EQ(cdsaDecrypt(provider, publicKey, &message, &output), CSSM_ERROR_KEY_USAGE);
  EXPECT_EQ(cdsaSign(provider, publicKey, algorithm, &message, &output), CSSM_ERROR_KEY_USAGE);
  EXPECT_EQ(cdsaSign(provider, privateKey, CSSM_ALGORITHM_SHA1_WITH_DSA, &message, &output),
            CSSM_ERROR_INVALID_KEY);

  // This copy shares its bytes with the original. It must stay out of the records made by
  // newKey(), or TearDown() would free them twice.
  CSSMKey damaged = *privateKey;
  damaged.data.length /= 2;
  EXPECT_EQ(cdsaSign(provider, &damaged, algorithm, &message, &output), CSSM_ERROR_INVALID_KEY);

  EXPECT_EQ(cdsaStagedSignVerifyInit(provider, privateKey, algorithm, CDSA_ENCRYPT, &context), 0x80010807);
  EXPECT_EQ(cdsaStagedEncDecrInit(provider, publicKey, CDSA_SIGN, &context), 0x80010807);
  EXPECT_EQ(context, 0u);
}

/// `base` to the power of `exponent` in the group of `parameters`, by plain arithmetic.
std::string powerInGroup(const Input& parameters, const std::string& base, const std::string& exponent) {
  using Number = CHandle<BIGNUM, BN_free>;
  const auto number = [](const std::string& bytes) {
    return Number(
        BN_bin2bn(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int>(bytes.size()), nullptr));
  };
  const uint8_t* encoded = parameters.bytes;
  const CHandle<EVP_PKEY, EVP_PKEY_free> group(
      d2i_KeyParams(EVP_PKEY_DH, nullptr, &encoded, std::ssize(parameters.text)));
  const Number prime = number(""), power = number("");
  // As the slot already holds a number, OpenSSL fills that one, and `prime` stays its only owner;
  // with a null slot it would allocate another.
  BIGNUM* primeSlot = prime.get();
  EXPECT_TRUE(EVP_PKEY_get_bn_param(group.get(), OSSL_PKEY_PARAM_FFC_P, &primeSlot));

  const CHandle<BN_CTX, BN_CTX_free> scratch(BN_CTX_new());
  BN_mod_exp(power.get(), number(base).get(), number(exponent).get(), prime.get(), scratch.get());
  // The result is padded to the length of the prime, 64 bytes for 512 bits, so that leading zeros
  // are kept.
  std::string bytes(BN_num_bytes(prime.get()), '\0');
  BN_bn2binpad(power.get(), reinterpret_cast<uint8_t*>(bytes.data()), static_cast<int>(bytes.size()));
  return bytes;
}

// Adds one party of an exchange in a new 512-bit group. The call in SetUp() is given no
// parameters, so it creates the group and returns its encoding, which is kept so that a test can
// make a second party or do the arithmetic itself.
class DiffieHellman : public Wrappers {
 protected:
  void SetUp() override {
    Wrappers::SetUp();
    ASSERT_EQ(cdsaDhGenerateKeyPair(provider, publicKey, privateKey, 512, nullptr, &output), CSSM_OK);
    parameters.emplace(take(output));
  }

  CSSMResult exchange(const CSSMKey* own, const std::string& peer, CSSMKey* derived, uint32_t size = 256) {
    return cdsaDhKeyExchange(provider, own, peer.data(), static_cast<uint32_t>(peer.size()), derived, size,
                             CSSM_ALGORITHM_AES);
  }

  CSSMKey* const publicKey = newKey();
  CSSMKey* const privateKey = newKey();
  std::optional<Input> parameters;
};

TEST_F(DiffieHellman, TwoPartiesArriveAtOneKey) {
  CSSMKey *peerPublic = newKey(), *peerPrivate = newKey(), *ours = newKey(), *theirs = newKey();
  ASSERT_EQ(cdsaDhGenerateKeyPair(provider, peerPublic, peerPrivate, 512, &*parameters, nullptr), CSSM_OK);
  ASSERT_EQ(exchange(privateKey, textOf(peerPublic->data), ours), CSSM_OK);
  ASSERT_EQ(exchange(peerPrivate, textOf(publicKey->data), theirs), CSSM_OK);
  EXPECT_EQ(inStages(theirs, CDSA_DECRYPT, inStages(ours, CDSA_ENCRYPT, message.text, 0), 0), message.text);
}

// The test picks the peer's exponent e, so it can compute the secret without the private x:
// (2^x)^e equals (2^e)^x. It tries "e0", "e1" and so on, read as numbers, until the first byte of
// the 64-byte secret is zero, which happens about once in 256 tries. A derivation that dropped
// that byte would yield a key shifted by one.
TEST_F(DiffieHellman, SecretMatchesPlainArithmeticAlsoWhenItBeginsWithZero) {
  std::string exponent, secret;
  for (int attempt = 0; !secret.starts_with('\0'); ++attempt) {
    exponent = "e" + std::to_string(attempt);
    secret = powerInGroup(*parameters, textOf(publicKey->data), exponent);
  }
  CSSMKey* derived = newKey();
  ASSERT_EQ(exchange(privateKey, powerInGroup(*parameters, "\2", exponent), derived), CSSM_OK);
  EXPECT_EQ(textOf(derived->data), secret.substr(0, 32));

  // The generator is the shortest public value that a peer could send.
  CSSMKey* whole = newKey();
  // Raising 2 to the private exponent gives back the party's own public value, and 512 bits ask
  // for all 64 bytes of it.
  ASSERT_EQ(exchange(privateKey, "\2", whole, 512), CSSM_OK);
  EXPECT_EQ(textOf(whole->data), textOf(publicKey->data));
}

TEST_F(DiffieHellman, RefusesUnsoundArguments) {
  // Exactly one of the two has to be given: parameters to use, or a place for new ones.
  EXPECT_EQ(cdsaDhGenerateKeyPair(provider, newKey(), newKey(), 512, nullptr, nullptr), 0x80010004);
  EXPECT_EQ(cdsaDhGenerateKeyPair(provider, newKey(), newKey(), 512, &*parameters, &output), 0x80010004);
  EXPECT_EQ(cdsaDhGenerateKeyPair(provider, newKey(), newKey(), 512, &message, nullptr),
            CSSM_ERROR_INVALID_PARAMETERS);
  // The values are empty; 1, whose powers are all 1; 2^512 - 1, which is not below the 512-bit
  // prime; and one of 65 bytes, longer than the prime.
  for (const std::string& peer : {std::string(), std::string("\1"), std::string(64, '\xFF'), noise(65)}) {
    EXPECT_EQ(exchange(privateKey, peer, newKey()), CSSM_ERROR_INVALID_KEY) << peer.size();
  }
  // 520 bits would be 65 bytes, one more than the secret has.
  EXPECT_EQ(exchange(privateKey, "\4", newKey(), 520), CSSM_ERROR_INVALID_KEY_SIZE);

  // The bytes are copied before the key is freed, so `stale` names a key that is gone without
  // itself pointing to freed memory.
  Input reference(textOf(privateKey->data));
  const CSSMKey stale = {privateKey->header, reference};
  ASSERT_EQ(cdsaFreeKey(provider, privateKey), CSSM_OK);
  EXPECT_EQ(exchange(&stale, "\4", newKey()), CSSM_ERROR_INVALID_KEY);
}

TEST_F(Wrappers, OnlyAFinalStepEndsAContextAndAFailedOneHandsOutNothing) {
  const CSSMData broken = {1, nullptr};
  const CSSMKey* key = derivedKey(CSSM_ALGORITHM_AES, 128);
  ASSERT_EQ(cdsaStagedEncDecrInit(provider, key, CDSA_DECRYPT, &context), CSSM_OK);
  EXPECT_EQ(cdsaStagedDecrypt(context, 0, &broken, &output), CSSM_ERROR_INVALID_POINTER);
  // A context opened for decryption is refused for encryption, yet both errors so far leave it
  // open: the next step still reaches the cipher, which finds that 37 bytes are not whole 16-byte
  // blocks.
  EXPECT_EQ(cdsaStagedEncrypt(context, 0, &message, &output), CSSM_ERROR_INVALID_CONTEXT);
  EXPECT_EQ(cdsaStagedDecrypt(context, 1, &message, &output), CSSM_ERROR_INVALID_DATA);
  EXPECT_EQ(output.bytes, nullptr);
  // A final step ends the context even when it fails, so the caller has nothing to delete.
  EXPECT_EQ(CSSM_DeleteContext(context), CSSM_ERROR_INVALID_CONTEXT);

  ASSERT_EQ(cdsaStagedDigestInit(provider, CSSM_ALGORITHM_SHA1, &context), CSSM_OK);
  EXPECT_EQ(cdsaStagedDigest(context, 1, &broken, &output), CSSM_ERROR_INVALID_POINTER);
  EXPECT_EQ(CSSM_DeleteContext(context), CSSM_ERROR_INVALID_CONTEXT);
}

TEST_F(Wrappers, StaleAndInventedHandlesGiveErrors) {
  CSSMProviderHandle detached = 0;
  CSSMContextHandle orphan = 0;
  ASSERT_EQ(cdsaCspAttach(&detached), CSSM_OK);
  ASSERT_EQ(cdsaStagedDigestInit(detached, CSSM_ALGORITHM_SHA1, &orphan), CSSM_OK);
  ASSERT_EQ(cdsaStagedDigestInit(provider, CSSM_ALGORITHM_SHA1, &context), CSSM_OK);
  ASSERT_EQ(cdsaCspDetach(detached), CSSM_OK);

  // The handles are a detached one, two invented ones and one that belongs to a context. The last
  // must not be mistaken for a provider, nor a provider for a context in the loop below.
  for (const CSSMProviderHandle handle : {detached, int64_t{0}, int64_t{1}, static_cast<int64_t>(context)}) {
    EXPECT_EQ(cdsaDigest(handle, CSSM_ALGORITHM_SHA1, &message, &output), CSSM_ERROR_INVALID_PROVIDER_HANDLE);
    EXPECT_EQ(cdsaCspDetach(handle), CSSM_ERROR_INVALID_PROVIDER_HANDLE);
  }
  for (const CSSMContextHandle handle : {orphan, uint64_t{0}, uint64_t{1}, static_cast<uint64_t>(provider)}) {
    EXPECT_EQ(cdsaStagedDigest(handle, 0, nullptr, nullptr), CSSM_ERROR_INVALID_CONTEXT);
    EXPECT_EQ(cdsaStagedVerify(handle, &message, &message), CSSM_ERROR_INVALID_CONTEXT);
  }
  EXPECT_EQ(CSSM_DeleteContext(context), CSSM_OK);
}

}  // namespace
}  // namespace zv

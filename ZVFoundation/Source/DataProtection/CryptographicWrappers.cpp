/*
 * Wraps the provider's context-based calls in plain functions that check pointers, create a
 * context, run an operation and delete the context again. A one-call operation does this within
 * one function. A staged one gets its context from an initialiser, takes data step by step, and
 * loses the context in the final step. `ScopedContext` owns the context wherever this code is
 * responsible for it. The provider must be attached first, because its handle goes into the
 * creation of a context, and the attachment also settles which allocator serves the output
 * buffers.
 */
#include "ZVFoundation/Source/DataProtection/CryptographicWrappers.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>

#include "ZVFoundation/Platform/Cryptography/Private/Provider.h"

using namespace zv;

namespace {

constexpr CSSMVersion vers = {2, 0};
constexpr CSSMGuid testGuid = {0xFADE, 0, 0, {1, 2, 3, 4, 5, 6, 7, 0}};
// Output buffers come from these functions. That is why callers can release them with `free`, and
// why `append` may reallocate a buffer that the provider made.
constexpr CSSMMemoryFunctions memFuncs = {appMalloc, appFree, appRealloc, appCalloc, nullptr};

// Atomic, because threads read and set it without a lock.
std::atomic<bool> cssmInitd = false;

// These are the file format: with any other value, no stored file would open.
constexpr std::string_view kSalt = "Kelpmint";
constexpr uint32_t kIterationCount = 1000;
constexpr uint8_t iv[16] = {};
constexpr CSSMData ivCommon = {sizeof iv, const_cast<uint8_t*>(iv)};

// Asks for the key's material in the record itself, where the caller can read it. The private
// Diffie-Hellman key asks for a reference instead.
constexpr uint32_t kAsData = CSSM_ATTRIBUTE_RETURN_DATA | CSSM_ATTRIBUTE_EXTRACTABLE;

/// An item for the provider to read.
CSSMData itemOver(const void* bytes, size_t length) {
  // `CSSMData` has one pointer type for input and output, so const has to be cast away. Use the
  // result only where the provider reads; it borrows the bytes and must not be discarded.
  return {length, static_cast<uint8_t*>(const_cast<void*>(bytes))};
}

// The item is emptied as its buffer is freed, so discarding it twice is harmless and no dangling
// pointer stays with the caller.
void discard(CSSMData& item) { appFree(std::exchange(item, {}).bytes, nullptr); }

// Joins a copy of `tail` to the item; the caller still has to free `tail`. An empty item works as
// well, since reallocating null allocates. If memory runs out, the item keeps its old buffer,
// which the caller must then discard.
CSSMResult append(CSSMData& item, CSSMData tail) {
  // With two empty items the new size would be 0, for which `realloc` may return null, and that
  // would pass for a lack of memory.
  if (tail.length == 0) return CSSM_OK;
  auto* grown = static_cast<uint8_t*>(appRealloc(item.bytes, item.length + tail.length, nullptr));
  if (!grown) return CSSM_ERROR_OUT_OF_MEMORY;
  std::memcpy(grown + item.length, tail.bytes, tail.length);
  item = {item.length + tail.length, grown};
  return CSSM_OK;
}

/// Deletes a context that has not been handed over.
struct ScopedContext {
  explicit ScopedContext(CSSMContextHandle owned = 0) : handle(owned) {}
  ScopedContext(const ScopedContext&) = delete;
  ScopedContext& operator=(const ScopedContext&) = delete;
  ~ScopedContext() {
    // A handle of 0 stands for no context: creation failed, or the context was handed over.
    if (handle) CSSM_DeleteContext(handle);
  }

  /// Starts a staged operation, and on success hands the context over.
  CSSMResult startAndHandOver(CSSMResult (*start)(CSSMContextHandle), CSSMContextHandle& receiver) {
    // On failure the handle stays here, so the destructor deletes the context and `receiver` is
    // not written.
    if (const CSSMResult failure = start(handle)) return failure;
    // Without the reset to 0, the destructor would delete the context that the caller has just
    // received.
    receiver = std::exchange(handle, 0);
    return CSSM_OK;
  }

  // Open to the functions above and below, which pass it as the receiver when they create a
  // context.
  CSSMContextHandle handle;
};

/// Creates the cipher context that the key's algorithm calls for.
CSSMResult genCryptHandle(CSSMProviderHandle provider, const CSSMKey& key, CSSMData vector,
                          CSSMContextHandle& context) {
  const auto symmetric = [&](CSSMMode mode, CSSMPadding padding) {
    return CSSM_CSP_CreateSymmetricContext(provider, mode, key, vector, padding, context);
  };
  switch (key.header.algorithm) {
    // PKCS #5 padding is defined for blocks of 8 bytes. AES, with blocks of 16, needs the PKCS #7
    // form of the same scheme. Padding is always added: 20 bytes become 32 under AES, and 16 bytes
    // become 32 as well.
    case CSSM_ALGORITHM_DES:
    case CSSM_ALGORITHM_TRIPLE_DES:
    case CSSM_ALGORITHM_RC2:
    case CSSM_ALGORITHM_RC5:
      return symmetric(CSSMMode::cbcWithPaddingAndIV, CSSMPadding::pkcs5);
    case CSSM_ALGORITHM_AES:
      return symmetric(CSSMMode::cbcWithPaddingAndIV, CSSMPadding::pkcs7);
    case CSSM_ALGORITHM_RC4:
    case CSSM_ALGORITHM_ASC:
      return symmetric(CSSMMode::none, CSSMPadding::none);
    case CSSM_ALGORITHM_RSA:
      return CSSM_CSP_CreateAsymmetricContext(provider, key, CSSMPadding::pkcs1, context);
    // Keys that only sign or agree on secrets, such as DSA or Diffie-Hellman keys, end here before
    // any data is read.
    default:
      return CSSM_ERROR_INTERNAL;
  }
}

// Serves both kinds of derivation, which differ in the record and in `parameter`: the password for
// PBKDF2, the peer's public key for Diffie-Hellman. The key is cleared first, so that a failure
// leaves an empty record.
CSSMResult deriveKey(CSSMProviderHandle provider, const CSSMDerivation& derivation, CSSMData parameter,
                     CSSMKey& key) {
  key = {};
  ScopedContext context;
  if (const CSSMResult failure = CSSM_CSP_CreateDeriveKeyContext(provider, derivation, context.handle)) {
    return failure;
  }
  return CSSM_DeriveKey(context.handle, parameter, {CSSM_USAGE_ANY, kAsData}, key);
}

using Transform = CSSMResult (*)(CSSMContextHandle, CSSMData input, CSSMData& output);
using Finish = CSSMResult (*)(CSSMContextHandle, CSSMData& output);

// Carries out `cdsaEncrypt` and `cdsaDecrypt`, which differ only in `transform`. Input and output
// must be separate items, because the output is cleared before the input is read.
CSSMResult runCipher(Transform transform, CSSMProviderHandle provider, const CSSMKey* key,
                     const CSSMData* input, CSSMData* output) {
  if (!key || !input || !output) return CSSM_ERROR_INVALID_POINTER;
  ScopedContext context;
  if (const CSSMResult failure = genCryptHandle(provider, *key, ivCommon, context.handle)) return failure;
  *output = {};
  return transform(context.handle, *input, *output);
}

/// One step of any staged operation. Even an empty step reaches the provider, so that a stale handle
/// is noticed.
template <class Update, class Final>
CSSMResult stagedStep(CSSMContextHandle context, bool isFinal, const CSSMData* data, Update update,
                      Final finish) {
  // Takes the context over before the update runs, so a final step deletes it even if the update
  // fails. In any other step this holds 0, and the context stays open after an error too.
  const ScopedContext ending(isFinal ? context : 0);
  const CSSMResult result = update(context, data ? *data : CSSMData{});
  // The finish still finds the context alive, since `ending` is destroyed only after the result
  // has been computed. After a failed update it is skipped.
  return result == CSSM_OK && isFinal ? finish() : result;
}

// A final step yields two pieces, the bytes from the update and the remainder from the finish, and
// joins them into one output. Over all steps, 20 bytes encrypted with AES give 32, however they
// were split.
CSSMResult stagedCipherStep(Transform transform, Finish finish, CSSMContextHandle context, bool isFinal,
                            const CSSMData* data, CSSMData* output) {
  if (output) *output = {};
  CSSMData remainder = {};
  const auto update = [&](CSSMContextHandle handle, CSSMData input) {
    // A null `output` is reported from inside the step and not before it, because a final step
    // must still delete the context.
    return output ? transform(handle, input, *output) : CSSM_ERROR_INVALID_POINTER;
  };
  const auto appendRemainder = [&] {
    CSSMResult result = finish(context, remainder);
    // `output` cannot be null here: the finish runs only after an update that succeeded, and that
    // takes an output.
    if (result == CSSM_OK) result = append(*output, remainder);
    // Drops the update's bytes as well, so a failed final step hands out nothing. Output from
    // earlier steps is already with the caller and is not recalled.
    if (result != CSSM_OK) discard(*output);
    discard(remainder);
    return result;
  };
  return stagedStep(context, isFinal, data, update, appendRemainder);
}

}  // namespace

void* appMalloc(size_t size, void*) { return std::malloc(size); }

// Freeing null does nothing, which lets `discard` take an empty item.
void appFree(void* block, void*) { std::free(block); }

// When this returns null for a larger size, the old block is still valid; `append` relies on that.
void* appRealloc(void* block, size_t size, void*) { return std::realloc(block, size); }

void* appCalloc(uint32_t count, size_t size, void*) { return std::calloc(count, size); }

CSSMResult cssmStartup() {
  // Threads that arrive together may each initialise, which the provider allows.
  if (cssmInitd) return CSSM_OK;
  const CSSMResult result = CSSM_Init(vers, testGuid);
  // Set only on success, so that a call after a failure tries again.
  if (result == CSSM_OK) cssmInitd = true;
  return result;
}

CSSMResult cdsaCspAttach(CSSMProviderHandle* provider) {
  if (!provider) return CSSM_ERROR_INVALID_POINTER;
  // Callers therefore need not call `cssmStartup` themselves. If it fails, `provider` is not
  // written.
  if (const CSSMResult failure = cssmStartup()) return failure;
  return CSSM_ModuleAttach(vers, memFuncs, *provider);
}

CSSMResult cdsaCspDetach(CSSMProviderHandle provider) { return CSSM_ModuleDetach(provider); }

// Salt and iteration count are constants, so the same password, algorithm and size give the same
// key each time. That is how a key can be made again from the password alone, without storing it.
CSSMResult cdsaDeriveKey(CSSMProviderHandle provider, const void* password, size_t passwordLength,
                         CSSMAlgorithm keyAlgorithm, uint32_t keySizeInBits, CSSMKey* key) {
  if (!key) return CSSM_ERROR_INVALID_POINTER;
  const CSSMDerivation derivation = {.method = CSSM_ALGORITHM_PBKDF2,
                                     .keyAlgorithm = keyAlgorithm,
                                     .keySizeInBits = keySizeInBits,
                                     .iterations = kIterationCount,
                                     .salt = itemOver(kSalt.data(), kSalt.size())};
  return deriveKey(provider, derivation, itemOver(password, passwordLength), *key);
}

CSSMResult cdsaGenerateKeyPair(CSSMProviderHandle provider, CSSMAlgorithm keyAlgorithm,
                               uint32_t keySizeInBits, CSSMKey* publicKey, CSSMKey* privateKey) {
  if (!publicKey || !privateKey) return CSSM_ERROR_INVALID_POINTER;
  *publicKey = *privateKey = {};
  ScopedContext context;
  CSSMResult result =
      CSSM_CSP_CreateKeyGenContext(provider, keyAlgorithm, keySizeInBits, nullptr, context.handle);
  // A DSA pair is built on domain parameters, which must be in the context before the pair is
  // generated; RSA has none. The call is made for its effect on the context, so the copy that it
  // returns is dropped at once.
  if (result == CSSM_OK && keyAlgorithm == CSSM_ALGORITHM_DSA) {
    CSSMData parameters = {};
    result = CSSM_GenerateAlgorithmParams(context.handle, parameters);
    discard(parameters);
  }
  if (result != CSSM_OK) return result;
  // Both halves come back as data. The usages mirror each other: what the public key encrypts the
  // private key decrypts, and what the private key signs the public key verifies.
  return CSSM_GenerateKeyPair(context.handle, {CSSM_USAGE_ENCRYPT | CSSM_USAGE_VERIFY, kAsData}, *publicKey,
                              {CSSM_USAGE_DECRYPT | CSSM_USAGE_SIGN, kAsData}, *privateKey);
}

CSSMResult cdsaDhGenerateKeyPair(CSSMProviderHandle provider, CSSMKey* publicKey, CSSMKey* privateKey,
                                 uint32_t keySizeInBits, const CSSMData* inParameters,
                                 CSSMData* outParameters) {
  // True when just one of the two pointers is null. Both given or both null makes it false, and
  // the call is refused before anything is written.
  const bool hasOneParameterItem = (inParameters == nullptr) != (outParameters == nullptr);
  if (!publicKey || !privateKey || !hasOneParameterItem) return CSSM_ERROR_INVALID_POINTER;
  *publicKey = *privateKey = {};
  if (outParameters) *outParameters = {};
  ScopedContext context;
  // The peer's parameters enter the context here. If `inParameters` is null, the context starts
  // without any and the next step makes them.
  CSSMResult result =
      CSSM_CSP_CreateKeyGenContext(provider, CSSM_ALGORITHM_DH, keySizeInBits, inParameters, context.handle);
  if (result == CSSM_OK && outParameters) {
    // The fresh parameters serve twice: the context uses them for the pair below, and the caller
    // gets them to send to the peer.
    result = CSSM_GenerateAlgorithmParams(context.handle, *outParameters);
  }
  if (result != CSSM_OK) return result;
  // The public half is data, as the peer needs its bytes. The private half is only a reference, so
  // its record is of use to `cdsaDhKeyExchange` but does not hold the secret.
  result = CSSM_GenerateKeyPair(context.handle, {CSSM_USAGE_DERIVE, kAsData}, *publicKey,
                                {CSSM_USAGE_DERIVE, CSSM_ATTRIBUTE_RETURN_REFERENCE}, *privateKey);
  // Parameters without a pair are of no use to the caller, and a failed call must not leave a
  // buffer to free.
  if (result != CSSM_OK && outParameters) discard(*outParameters);
  return result;
}

// Each side combines its own private key with the other's public key and arrives at the same
// secret. Both must therefore ask for the same size and algorithm to end up with equal keys.
CSSMResult cdsaDhKeyExchange(CSSMProviderHandle provider, const CSSMKey* privateKey, const void* peerKey,
                             uint32_t peerKeyLength, CSSMKey* derivedKey, uint32_t derivedKeySizeInBits,
                             CSSMAlgorithm derivedKeyAlgorithm) {
  if (!privateKey || !derivedKey) return CSSM_ERROR_INVALID_POINTER;
  const CSSMDerivation derivation = {.method = CSSM_ALGORITHM_DH,
                                     .keyAlgorithm = derivedKeyAlgorithm,
                                     .keySizeInBits = derivedKeySizeInBits,
                                     .baseKey = privateKey};
  return deriveKey(provider, derivation, itemOver(peerKey, peerKeyLength), *derivedKey);
}

CSSMResult cdsaFreeKey(CSSMProviderHandle provider, CSSMKey* key) {
  // Goes through the provider and not through `appFree`, since a key may be a reference to
  // material that the provider holds.
  return key ? CSSM_FreeKey(provider, *key) : CSSM_ERROR_INVALID_POINTER;
}

CSSMResult cdsaEncrypt(CSSMProviderHandle provider, const CSSMKey* key, const CSSMData* plaintext,
                       CSSMData* ciphertext) {
  return runCipher(CSSM_EncryptData, provider, key, plaintext, ciphertext);
}

CSSMResult cdsaDecrypt(CSSMProviderHandle provider, const CSSMKey* key, const CSSMData* ciphertext,
                       CSSMData* plaintext) {
  return runCipher(CSSM_DecryptData, provider, key, ciphertext, plaintext);
}

CSSMResult cdsaDigest(CSSMProviderHandle provider, CSSMAlgorithm algorithm, const CSSMData* data,
                      CSSMData* digest) {
  if (!data || !digest) return CSSM_ERROR_INVALID_POINTER;
  *digest = {};
  ScopedContext context;
  if (const CSSMResult failure = CSSM_CSP_CreateDigestContext(provider, algorithm, context.handle)) {
    return failure;
  }
  // The length follows from the algorithm alone: SHA-256 gives 32 bytes, for an empty message too.
  return CSSM_DigestData(context.handle, *data, *digest);
}

CSSMResult cdsaSign(CSSMProviderHandle provider, const CSSMKey* key, CSSMAlgorithm algorithm,
                    const CSSMData* data, CSSMData* signature) {
  if (!key || !data || !signature) return CSSM_ERROR_INVALID_POINTER;
  *signature = {};
  ScopedContext context;
  if (const CSSMResult failure = CSSM_CSP_CreateSignatureContext(provider, algorithm, *key, context.handle)) {
    return failure;
  }
  return CSSM_SignData(context.handle, *data, *signature);
}

// The result is the verdict. Other values than `CSSM_OK` cover a wrong signature but also a null
// pointer or a context that could not be created, so they do not prove that the data was altered.
CSSMResult cdsaVerify(CSSMProviderHandle provider, const CSSMKey* key, CSSMAlgorithm algorithm,
                      const CSSMData* data, const CSSMData* signature) {
  if (!key || !data || !signature) return CSSM_ERROR_INVALID_POINTER;
  ScopedContext context;
  if (const CSSMResult failure = CSSM_CSP_CreateSignatureContext(provider, algorithm, *key, context.handle)) {
    return failure;
  }
  return CSSM_VerifyData(context.handle, *data, *signature);
}

CSSMResult cdsaStagedEncDecrInit(CSSMProviderHandle provider, const CSSMKey* key, CDSAOperation operation,
                                 CSSMContextHandle* context) {
  if (!key || !context) return CSSM_ERROR_INVALID_POINTER;
  ScopedContext created;
  if (const CSSMResult failure = genCryptHandle(provider, *key, ivCommon, created.handle)) return failure;
  if (operation == CDSA_ENCRYPT) return created.startAndHandOver(CSSM_EncryptDataInit, *context);
  if (operation == CDSA_DECRYPT) return created.startAndHandOver(CSSM_DecryptDataInit, *context);
  // `CDSA_SIGN`, `CDSA_VERIFY` and unknown values end here. `created` deletes the context, and the
  // caller's handle is not written.
  return CSSM_ERROR_NOT_IMPLEMENTED;
}

CSSMResult cdsaStagedEncrypt(CSSMContextHandle context, uint32_t isFinal, const CSSMData* data,
                             CSSMData* output) {
  return stagedCipherStep(CSSM_EncryptDataUpdate, CSSM_EncryptDataFinal, context, isFinal != 0, data, output);
}

CSSMResult cdsaStagedDecrypt(CSSMContextHandle context, uint32_t isFinal, const CSSMData* data,
                             CSSMData* output) {
  return stagedCipherStep(CSSM_DecryptDataUpdate, CSSM_DecryptDataFinal, context, isFinal != 0, data, output);
}

CSSMResult cdsaStagedDigestInit(CSSMProviderHandle provider, CSSMAlgorithm algorithm,
                                CSSMContextHandle* context) {
  if (!context) return CSSM_ERROR_INVALID_POINTER;
  ScopedContext created;
  if (const CSSMResult failure = CSSM_CSP_CreateDigestContext(provider, algorithm, created.handle)) {
    return failure;
  }
  return created.startAndHandOver(CSSM_DigestDataInit, *context);
}

CSSMResult cdsaStagedDigest(CSSMContextHandle context, uint32_t isFinal, const CSSMData* data,
                            CSSMData* digest) {
  // Earlier steps leave `digest` untouched, so a caller may pass the same pointer, or null, until
  // the last one.
  if (isFinal != 0 && digest) *digest = {};
  return stagedStep(context, isFinal != 0, data, CSSM_DigestDataUpdate, [&] {
    // Checked this late so that a final step without a `digest` still deletes its context.
    return digest ? CSSM_DigestDataFinal(context, *digest) : CSSM_ERROR_INVALID_POINTER;
  });
}

// The counterpart of `cdsaStagedEncDecrInit` for signatures. The operation chosen here decides
// which step function fits the context: `cdsaStagedSign` or `cdsaStagedVerify`.
CSSMResult cdsaStagedSignVerifyInit(CSSMProviderHandle provider, const CSSMKey* key, CSSMAlgorithm algorithm,
                                    CDSAOperation operation, CSSMContextHandle* context) {
  if (!key || !context) return CSSM_ERROR_INVALID_POINTER;
  ScopedContext created;
  if (const CSSMResult failure = CSSM_CSP_CreateSignatureContext(provider, algorithm, *key, created.handle)) {
    return failure;
  }
  if (operation == CDSA_SIGN) return created.startAndHandOver(CSSM_SignDataInit, *context);
  if (operation == CDSA_VERIFY) return created.startAndHandOver(CSSM_VerifyDataInit, *context);
  // Reached with `CDSA_ENCRYPT`, `CDSA_DECRYPT` or an unknown value; the new context is deleted on
  // return.
  return CSSM_ERROR_NOT_IMPLEMENTED;
}

// Has no `isFinal`: a `signature` that is not null ends the operation. Pass null while more data
// is to come, or the context is gone after the first piece.
CSSMResult cdsaStagedSign(CSSMContextHandle context, const CSSMData* data, CSSMData* signature) {
  if (signature) *signature = {};
  return stagedStep(context, signature != nullptr, data, CSSM_SignDataUpdate,
                    [&] { return CSSM_SignDataFinal(context, *signature); });
}

// The context is deleted even when the signature proves wrong. Trying another signature takes a
// new context and all the data again.
CSSMResult cdsaStagedVerify(CSSMContextHandle context, const CSSMData* data, const CSSMData* signature) {
  return stagedStep(context, signature != nullptr, data, CSSM_VerifyDataUpdate,
                    [&] { return CSSM_VerifyDataFinal(context, *signature); });
}

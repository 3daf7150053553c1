#pragma once

/// \file
/// Plain functions over the cryptographic provider. This header compiles as C.
///
/// Each gives `CSSM_OK` or the first error that it meets; a null pointer that has no stated meaning
/// gives `CSSM_ERROR_INVALID_POINTER`. Any thread may call them.
///
/// The caller frees the buffer of an output item with `free`, and a key with `cdsaFreeKey`. An empty
/// item has no buffer, and a call that fails hands out none.
///
/// The salt and the vector are fixed, because stored files rely on them. **Symmetric encryption is
/// therefore deterministic, and it is not authenticated**: equal messages give equal ciphertext, and
/// a change to the ciphertext may go unnoticed.
///
///     CSSMProviderHandle provider;
///     CSSMData digest;
///     if (cdsaCspAttach(&provider) != CSSM_OK) return;
///     if (cdsaDigest(provider, CSSM_ALGORITHM_SHA256, &message, &digest) == CSSM_OK) show(&digest);
///     free(digest.bytes);
///     cdsaCspDetach(provider);

#include "ZVFoundation/Platform/Cryptography/CSSM.h"

#ifdef __cplusplus
extern "C" {
#endif

/// What a staged operation is to do.
typedef uint32_t CDSAOperation;
#define CDSA_ENCRYPT 0u
#define CDSA_DECRYPT 1u
#define CDSA_SIGN 2u
#define CDSA_VERIFY 3u

/// \name The provider
/// @{
/// Initialises the provider, once for the process. Attaching does so too.
ZV_EXPORT CSSMResult cssmStartup(void);
ZV_EXPORT CSSMResult cdsaCspAttach(CSSMProviderHandle* provider);
/// Also ends the contexts that are still open. Free the keys first.
ZV_EXPORT CSSMResult cdsaCspDetach(CSSMProviderHandle provider);

/// The provider's memory functions: the system's allocator. `reference` is ignored.
ZV_EXPORT void* appMalloc(size_t size, void* reference);
ZV_EXPORT void appFree(void* block, void* reference);
ZV_EXPORT void* appRealloc(void* block, size_t size, void* reference);
ZV_EXPORT void* appCalloc(uint32_t count, size_t size, void* reference);
/// @}

/// \name Keys
/// @{
/// PBKDF2 with HMAC-SHA1, 1,000 iterations and the salt "Kelpmint". Whether the size suits the
/// algorithm shows when the key is used.
ZV_EXPORT CSSMResult cdsaDeriveKey(CSSMProviderHandle provider, const void* password, size_t passwordLength,
                                   CSSMAlgorithm keyAlgorithm, uint32_t keySizeInBits, CSSMKey* key);

/// An RSA or DSA pair. The public key encrypts and verifies; the private key decrypts and signs.
ZV_EXPORT CSSMResult cdsaGenerateKeyPair(CSSMProviderHandle provider, CSSMAlgorithm keyAlgorithm,
                                         uint32_t keySizeInBits, CSSMKey* publicKey, CSSMKey* privateKey);

/// A Diffie-Hellman pair, whose private key never leaves the attachment. Give exactly one of the
/// parameter items (PKCS #3, in DER): the peer's, which then decide the size, or one for fresh
/// parameters to send to the peer. Making those can take minutes.
ZV_EXPORT CSSMResult cdsaDhGenerateKeyPair(CSSMProviderHandle provider, CSSMKey* publicKey,
                                           CSSMKey* privateKey, uint32_t keySizeInBits,
                                           const CSSMData* inParameters, CSSMData* outParameters);

/// `peerKey` is the data of the peer's public key. The derived key is the first bytes of the shared
/// secret, written big-endian in the length of the prime.
ZV_EXPORT CSSMResult cdsaDhKeyExchange(CSSMProviderHandle provider, const CSSMKey* privateKey,
                                       const void* peerKey, uint32_t peerKeyLength, CSSMKey* derivedKey,
                                       uint32_t derivedKeySizeInBits, CSSMAlgorithm derivedKeyAlgorithm);

/// Wipes and frees the key's material, and clears the record.
ZV_EXPORT CSSMResult cdsaFreeKey(CSSMProviderHandle provider, CSSMKey* key);
/// @}

/// \name Operations in one call
/// The key's algorithm picks the cipher. A block cipher runs in CBC mode with PKCS #7 padding and a
/// vector of zeros; RSA takes one block, padded as in PKCS #1 version 1.5. A key that is not for a
/// cipher gives `CSSM_ERROR_INTERNAL`.
/// @{
ZV_EXPORT CSSMResult cdsaEncrypt(CSSMProviderHandle provider, const CSSMKey* key, const CSSMData* plaintext,
                                 CSSMData* ciphertext);
ZV_EXPORT CSSMResult cdsaDecrypt(CSSMProviderHandle provider, const CSSMKey* key, const CSSMData* ciphertext,
                                 CSSMData* plaintext);
ZV_EXPORT CSSMResult cdsaDigest(CSSMProviderHandle provider, CSSMAlgorithm algorithm, const CSSMData* data,
                                CSSMData* digest);
ZV_EXPORT CSSMResult cdsaSign(CSSMProviderHandle provider, const CSSMKey* key, CSSMAlgorithm algorithm,
                              const CSSMData* data, CSSMData* signature);
/// `CSSM_OK` means that the signature is valid.
ZV_EXPORT CSSMResult cdsaVerify(CSSMProviderHandle provider, const CSSMKey* key, CSSMAlgorithm algorithm,
                                const CSSMData* data, const CSSMData* signature);
/// @}

/// \name Operations in stages
/// An initialiser hands out a context; an operation that it does not offer gives
/// `CSSM_ERROR_NOT_IMPLEMENTED`. The `data` of a step may be null or empty. The final step deletes
/// the context whatever its result; to give up before that, call `CSSM_DeleteContext`.
/// @{
ZV_EXPORT CSSMResult cdsaStagedEncDecrInit(CSSMProviderHandle provider, const CSSMKey* key,
                                           CDSAOperation operation, CSSMContextHandle* context);
/// `output` gets the bytes of this step alone.
ZV_EXPORT CSSMResult cdsaStagedEncrypt(CSSMContextHandle context, uint32_t isFinal, const CSSMData* data,
                                       CSSMData* output);
ZV_EXPORT CSSMResult cdsaStagedDecrypt(CSSMContextHandle context, uint32_t isFinal, const CSSMData* data,
                                       CSSMData* output);

ZV_EXPORT CSSMResult cdsaStagedDigestInit(CSSMProviderHandle provider, CSSMAlgorithm algorithm,
                                          CSSMContextHandle* context);
/// Only the final step uses `digest`.
ZV_EXPORT CSSMResult cdsaStagedDigest(CSSMContextHandle context, uint32_t isFinal, const CSSMData* data,
                                      CSSMData* digest);

ZV_EXPORT CSSMResult cdsaStagedSignVerifyInit(CSSMProviderHandle provider, const CSSMKey* key,
                                              CSSMAlgorithm algorithm, CDSAOperation operation,
                                              CSSMContextHandle* context);
/// The final step is the one with a `signature`. Only its result says whether a signature is valid.
ZV_EXPORT CSSMResult cdsaStagedSign(CSSMContextHandle context, const CSSMData* data, CSSMData* signature);
ZV_EXPORT CSSMResult cdsaStagedVerify(CSSMContextHandle context, const CSSMData* data,
                                      const CSSMData* signature);
/// @}

#ifdef __cplusplus
}
#endif

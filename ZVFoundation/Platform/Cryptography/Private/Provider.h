#pragma once

/// \file
/// The calls of the cryptographic provider. None of them throws, and any thread may make them.
/// An out-argument is written only on success; an output item is allocated through the attachment's
/// memory functions, and has no buffer when it is empty.

#include "ZVFoundation/Platform/Cryptography/CSSM.h"

namespace zv {

struct CSSMVersion {
  uint32_t major;
  uint32_t minor;
};

struct CSSMGuid {
  uint32_t first;
  uint16_t second;
  uint16_t third;
  uint8_t rest[8];
};

struct CSSMMemoryFunctions {
  void* (*allocate)(size_t size, void* reference);
  void (*release)(void* block, void* reference);
  void* (*reallocate)(void* block, size_t size, void* reference);
  void* (*allocateZeroed)(uint32_t count, size_t size, void* reference);
  void* reference;
};

enum class CSSMMode { none = 0, cbcWithPaddingAndIV = 6 };
enum class CSSMPadding { none = 0, pkcs5 = 6, pkcs7 = 7, pkcs1 = 10 };

/// What a new key may be used for, and how it is handed out.
struct CSSMKeyPolicy {
  uint32_t usage;
  uint32_t attributes;
};

struct CSSMDerivation {
  /// `CSSM_ALGORITHM_PBKDF2`, which uses HMAC-SHA1, or `CSSM_ALGORITHM_DH`.
  CSSMAlgorithm method;
  CSSMAlgorithm keyAlgorithm;
  uint32_t keySizeInBits;
  /// For Diffie-Hellman: one's own private key.
  const CSSMKey* baseKey = nullptr;
  /// For PBKDF2.
  uint32_t iterations = 0;
  CSSMData salt = {};
};

/// \name Attaching
/// @{
/// May be called again. Every caller is served alike.
CSSMResult CSSM_Init(CSSMVersion version, const CSSMGuid& caller);
CSSMResult CSSM_ModuleAttach(CSSMVersion version, const CSSMMemoryFunctions& memory,
                             CSSMProviderHandle& provider);
/// Also ends the attachment's contexts and the keys that it holds by reference.
CSSMResult CSSM_ModuleDetach(CSSMProviderHandle provider);
/// @}

/// \name Contexts
/// A context keeps its own copy of what it is given.
/// @{
CSSMResult CSSM_CSP_CreateSymmetricContext(CSSMProviderHandle provider, CSSMMode mode, const CSSMKey& key,
                                           CSSMData iv, CSSMPadding padding, CSSMContextHandle& context);
CSSMResult CSSM_CSP_CreateAsymmetricContext(CSSMProviderHandle provider, const CSSMKey& key,
                                            CSSMPadding padding, CSSMContextHandle& context);
CSSMResult CSSM_CSP_CreateDigestContext(CSSMProviderHandle provider, CSSMAlgorithm algorithm,
                                        CSSMContextHandle& context);
CSSMResult CSSM_CSP_CreateSignatureContext(CSSMProviderHandle provider, CSSMAlgorithm algorithm,
                                           const CSSMKey& key, CSSMContextHandle& context);
/// `parameters` may be null.
CSSMResult CSSM_CSP_CreateKeyGenContext(CSSMProviderHandle provider, CSSMAlgorithm algorithm,
                                        uint32_t keySizeInBits, const CSSMData* parameters,
                                        CSSMContextHandle& context);
CSSMResult CSSM_CSP_CreateDeriveKeyContext(CSSMProviderHandle provider, const CSSMDerivation& derivation,
                                           CSSMContextHandle& context);
/// @}

/// \name Keys
/// @{
/// Makes domain parameters for DSA or Diffie-Hellman, which the context also keeps.
CSSMResult CSSM_GenerateAlgorithmParams(CSSMContextHandle context, CSSMData& parameters);
CSSMResult CSSM_GenerateKeyPair(CSSMContextHandle context, CSSMKeyPolicy publicPolicy, CSSMKey& publicKey,
                                CSSMKeyPolicy privatePolicy, CSSMKey& privateKey);
/// `parameter` is the passphrase, or the peer's public value.
CSSMResult CSSM_DeriveKey(CSSMContextHandle context, CSSMData parameter, CSSMKeyPolicy policy, CSSMKey& key);
/// Wipes and frees the key's material, and clears the record.
CSSMResult CSSM_FreeKey(CSSMProviderHandle provider, CSSMKey& key);
/// @}

/// \name Operations, in one call or in stages
/// @{
CSSMResult CSSM_EncryptData(CSSMContextHandle context, CSSMData input, CSSMData& output);
CSSMResult CSSM_EncryptDataInit(CSSMContextHandle context);
CSSMResult CSSM_EncryptDataUpdate(CSSMContextHandle context, CSSMData input, CSSMData& output);
CSSMResult CSSM_EncryptDataFinal(CSSMContextHandle context, CSSMData& remainder);

CSSMResult CSSM_DecryptData(CSSMContextHandle context, CSSMData input, CSSMData& output);
CSSMResult CSSM_DecryptDataInit(CSSMContextHandle context);
CSSMResult CSSM_DecryptDataUpdate(CSSMContextHandle context, CSSMData input, CSSMData& output);
CSSMResult CSSM_DecryptDataFinal(CSSMContextHandle context, CSSMData& remainder);

CSSMResult CSSM_DigestData(CSSMContextHandle context, CSSMData input, CSSMData& digest);
CSSMResult CSSM_DigestDataInit(CSSMContextHandle context);
CSSMResult CSSM_DigestDataUpdate(CSSMContextHandle context, CSSMData input);
CSSMResult CSSM_DigestDataFinal(CSSMContextHandle context, CSSMData& digest);

CSSMResult CSSM_SignData(CSSMContextHandle context, CSSMData input, CSSMData& signature);
CSSMResult CSSM_SignDataInit(CSSMContextHandle context);
CSSMResult CSSM_SignDataUpdate(CSSMContextHandle context, CSSMData input);
CSSMResult CSSM_SignDataFinal(CSSMContextHandle context, CSSMData& signature);

CSSMResult CSSM_VerifyData(CSSMContextHandle context, CSSMData input, CSSMData signature);
CSSMResult CSSM_VerifyDataInit(CSSMContextHandle context);
CSSMResult CSSM_VerifyDataUpdate(CSSMContextHandle context, CSSMData input);
CSSMResult CSSM_VerifyDataFinal(CSSMContextHandle context, CSSMData signature);
/// @}

}  // namespace zv

#pragma once

/// \file
/// The types and constants of the cryptographic provider. This header compiles as C.

#include <stddef.h>
#include <stdint.h>

#include "ZVFoundation/Platform/Objects/Export.h"

#ifdef __cplusplus
extern "C" {
#endif

/// An attachment of the provider, and an operation in progress. A handle is never zero and never
/// reused, so one that is stale or invented gives an error code. Any thread may use any handle.
typedef int64_t CSSMProviderHandle;
typedef uint64_t CSSMContextHandle;

/// A run of bytes. `bytes` may be null when `length` is zero.
typedef struct CSSMData {
  size_t length;
  uint8_t* bytes;
} CSSMData;

/// \name Results
/// @{
typedef uint32_t CSSMResult;
#define CSSM_OK 0u
#define CSSM_ERROR_INVALID_POINTER 0x80010004u
#define CSSM_ERROR_INTERNAL 0x80010801u
#define CSSM_ERROR_NOT_IMPLEMENTED 0x80010807u
#define CSSM_ERROR_OUT_OF_MEMORY 0x80019001u
#define CSSM_ERROR_INCOMPATIBLE_VERSION 0x80019002u
#define CSSM_ERROR_INVALID_PROVIDER_HANDLE 0x80019003u
/// The context does not exist, or was made for another operation.
#define CSSM_ERROR_INVALID_CONTEXT 0x80019004u
#define CSSM_ERROR_UNKNOWN_ALGORITHM 0x80019005u
/// The key is damaged, has been freed, or belongs to another algorithm.
#define CSSM_ERROR_INVALID_KEY 0x80019006u
#define CSSM_ERROR_INVALID_KEY_SIZE 0x80019007u
/// The key's usage does not allow the operation.
#define CSSM_ERROR_KEY_USAGE 0x80019008u
#define CSSM_ERROR_INVALID_PARAMETERS 0x80019009u
/// The input has a length that the cipher cannot take, or its padding is not well formed.
#define CSSM_ERROR_INVALID_DATA 0x8001900Au
#define CSSM_ERROR_VERIFY_FAILED 0x8001900Bu
/// @}

typedef uint32_t CSSMAlgorithm;

/// \name Ciphers
/// All but AES serve old data only, and all but AES and triple DES need OpenSSL's legacy module.
/// @{
#define CSSM_ALGORITHM_AES 0x80000001u  ///< A key of 128, 192 or 256 bits.
#define CSSM_ALGORITHM_DES 14u          ///< A key of 64 bits, parity included.
#define CSSM_ALGORITHM_TRIPLE_DES 17u   ///< Three keys, EDE: 192 bits, parity included.
#define CSSM_ALGORITHM_RC2 23u          ///< Up to 1,024 bits, all of them effective.
#define CSSM_ALGORITHM_RC4 25u          ///< Up to 2,048 bits.
#define CSSM_ALGORITHM_RC5 24u          ///< Not available: gives `CSSM_ERROR_UNKNOWN_ALGORITHM`.
#define CSSM_ALGORITHM_ASC 0x80000007u  ///< Not available: gives `CSSM_ERROR_UNKNOWN_ALGORITHM`.
/// @}

/// \name Key pairs and key derivation
/// @{
#define CSSM_ALGORITHM_DH 2u
#define CSSM_ALGORITHM_RSA 42u
#define CSSM_ALGORITHM_DSA 43u
#define CSSM_ALGORITHM_PBKDF2 103u
/// @}

/// \name Digests
/// @{
#define CSSM_ALGORITHM_MD5 0x1001u
#define CSSM_ALGORITHM_SHA1 0x1002u
#define CSSM_ALGORITHM_SHA224 0x1003u
#define CSSM_ALGORITHM_SHA256 0x1004u
#define CSSM_ALGORITHM_SHA384 0x1005u
#define CSSM_ALGORITHM_SHA512 0x1006u
/// @}

/// \name Signatures
/// An RSA signature follows PKCS #1 version 1.5; a DSA signature is the DER sequence of r and s.
/// @{
#define CSSM_ALGORITHM_MD5_WITH_RSA 0x2001u
#define CSSM_ALGORITHM_SHA1_WITH_RSA 0x2002u
#define CSSM_ALGORITHM_SHA224_WITH_RSA 0x2003u
#define CSSM_ALGORITHM_SHA256_WITH_RSA 0x2004u
#define CSSM_ALGORITHM_SHA384_WITH_RSA 0x2005u
#define CSSM_ALGORITHM_SHA512_WITH_RSA 0x2006u
#define CSSM_ALGORITHM_SHA1_WITH_DSA 0x2102u
#define CSSM_ALGORITHM_SHA256_WITH_DSA 0x2104u
/// @}

/// \name What a key may be used for
/// @{
#define CSSM_USAGE_ENCRYPT 0x1u
#define CSSM_USAGE_DECRYPT 0x2u
#define CSSM_USAGE_SIGN 0x4u
#define CSSM_USAGE_VERIFY 0x8u
#define CSSM_USAGE_DERIVE 0x100u
#define CSSM_USAGE_ANY 0x80000000u
/// @}

/// \name How a key is held
/// @{
#define CSSM_ATTRIBUTE_EXTRACTABLE 0x20u
/// The record holds the key itself.
#define CSSM_ATTRIBUTE_RETURN_DATA 0x10000000u
/// The key stays inside the attachment that made it, and ends with it; the record only names it.
#define CSSM_ATTRIBUTE_RETURN_REFERENCE 0x20000000u
/// @}

/// \name Classes of key
/// @{
#define CSSM_KEY_SYMMETRIC 1u  ///< The data is the raw key.
/// The data is a DER SubjectPublicKeyInfo; for Diffie-Hellman, the big-endian public value.
#define CSSM_KEY_PUBLIC 2u
#define CSSM_KEY_PRIVATE 3u  ///< The data is a DER PrivateKeyInfo (PKCS #8), not encrypted.
/// @}

typedef struct CSSMKeyHeader {
  CSSMAlgorithm algorithm;
  uint32_t keyClass;
  uint32_t sizeInBits;
  uint32_t usage;
  uint32_t attributes;
} CSSMKeyHeader;

/// A key. A host may also fill a record itself, to use a key that was made elsewhere.
typedef struct CSSMKey {
  CSSMKeyHeader header;
  CSSMData data;
} CSSMKey;

/// Abandons a staged operation.
ZV_EXPORT CSSMResult CSSM_DeleteContext(CSSMContextHandle context);

#ifdef __cplusplus
}
#endif

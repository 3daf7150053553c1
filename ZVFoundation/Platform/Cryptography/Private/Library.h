#pragma once

/// \file
/// How the provider reaches OpenSSL, and how failures travel inside it.

#include <openssl/err.h>
#include <openssl/types.h>

#include <new>

#include "ZVFoundation/Platform/Cryptography/CSSM.h"
#include "ZVFoundation/Platform/Objects/Private/CurrentException.h"

namespace zv::crypto {

/// A library context of our own, so that the legacy ciphers never appear in the host's OpenSSL.
OSSL_LIB_CTX* libraryContext();

/// Thrown inside the provider, and turned into a result by `resultOf`.
struct Failure {
  CSSMResult result;
};

inline void require(bool condition, CSSMResult otherwise = CSSM_ERROR_INTERNAL) {
  if (!condition) throw Failure{otherwise};
}

/// Passes on a pointer that must not be null.
template <class T>
T* required(T* pointer, CSSMResult otherwise = CSSM_ERROR_OUT_OF_MEMORY) {
  require(pointer != nullptr, otherwise);
  return pointer;
}

/// Runs one call of the provider. The thread's OpenSSL error queue is left as it was, since a stray
/// entry would fail the next TLS read on that thread. A thread that is ended inside it ends the process,
/// as OpenSSL may be half way through work that it shares with other threads.
template <class Body>
CSSMResult resultOf(Body body) noexcept {
  ERR_set_mark();
  const CSSMResult result = handlingExceptionsInside(
      "a call of the cryptographic provider",
      [&]() -> CSSMResult {
        try {
          body();
          return CSSM_OK;
        } catch (const Failure& failure) {
          return failure.result;
        } catch (const std::bad_alloc&) {
          return CSSM_ERROR_OUT_OF_MEMORY;
        }
      },
      [] { return CSSM_ERROR_INTERNAL; });
  ERR_pop_to_mark();
  return result;
}

}  // namespace zv::crypto

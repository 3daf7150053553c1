#include "ZVFoundation/Platform/Cryptography/Private/Library.h"

#include <openssl/crypto.h>
#include <openssl/provider.h>

#include "ZVFoundation/Platform/Objects/CHandle.h"

namespace zv::crypto {
namespace {

OSSL_LIB_CTX* newLibraryContext() {
  CHandle<OSSL_LIB_CTX, OSSL_LIB_CTX_free> context(required(OSSL_LIB_CTX_new()));
  required(OSSL_PROVIDER_load(context.get(), "default"), CSSM_ERROR_INTERNAL);
  // Where this module is missing, only the old ciphers are unknown.
  OSSL_PROVIDER_load(context.get(), "legacy");
  return context.release();
}

}  // namespace

OSSL_LIB_CTX* libraryContext() {
  static OSSL_LIB_CTX* const context = newLibraryContext();
  return context;
}

}  // namespace zv::crypto

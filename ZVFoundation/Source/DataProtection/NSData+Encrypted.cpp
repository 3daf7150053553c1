/*
 * Turns a password into an AES key and runs a whole buffer through it, in memory or on the way to
 * and from a file. Both directions pass through one helper and differ only in the cipher function
 * handed down. The provider and the key live for a single call, so nothing is shared between
 * calls.
 */
#include <cstring>
#include <new>

#include "ZVFoundation/Platform/Objects/NSException.h"
#include "ZVFoundation/Source/DataProtection/CryptographicWrappers.h"
#include "ZVFoundation/Source/DataProtection/NSData+Encrypted.h"

namespace zv {
namespace {

constexpr uint32_t kUsualKeySize = 128;
constexpr uint32_t kMaxKeySize = 256;

using Cipher = decltype(&cdsaEncrypt);

CSSMResult runCipher(Cipher cipher, const char* password, uint32_t keySize, CSSMData input,
                     CSSMData& output) {
  CSSMProviderHandle provider = 0;
  // A nonzero result is a failure, and there is then no provider to detach.
  if (const CSSMResult failure = cdsaCspAttach(&provider)) return failure;
  CSSMKey key;
  CSSMResult result =
      cdsaDeriveKey(provider, password, std::strlen(password), CSSM_ALGORITHM_AES, keySize, &key);
  // The key is freed only if it was derived, and before its provider is detached. The cipher's
  // result is kept so that cleanup also follows a failure.
  if (result == CSSM_OK) {
    result = cipher(provider, &key, &input, &output);
    cdsaFreeKey(provider, &key);
  }
  cdsaCspDetach(provider);
  return result;
}

Ref<NSData> transformed(const Ref<NSData>& data, Cipher cipher, const char* password, bool useMaxKeySize) {
  // Checked ahead of the data, so a null password raises even for nil data, and strlen never sees
  // null.
  NSParameterAssert(password, "password != NULL");
  if (!data) return nullptr;
  // The cast only satisfies the field type of CSSMData, which serves for input and output alike.
  const CSSMData input = {data->length(), const_cast<uint8_t*>(data->bytes())};
  CSSMData output = {};
  if (runCipher(cipher, password, useMaxKeySize ? kMaxKeySize : kUsualKeySize, input, output) != CSSM_OK) {
    return nullptr;
  }
  try {
    return NSData::dataWithBytesNoCopy(output.bytes, output.length);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

}  // namespace

Ref<NSData> encrypt(const Ref<NSData>& self, const char* password, bool useMaxKeySize) {
  return transformed(self, cdsaEncrypt, password, useMaxKeySize);
}

Ref<NSData> decrypt(const Ref<NSData>& self, const char* password, bool useMaxKeySize) {
  return transformed(self, cdsaDecrypt, password, useMaxKeySize);
}

Ref<NSData> dataWithContentsOfEncryptedFile(const Ref<NSString>& path, const char* password) {
  try {
    // Nil from a file that cannot be read passes through decrypt as nil.
    return decrypt(NSData::dataWithContentsOfFile(path), password);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

bool writeToFileEncrypted(const Ref<NSData>& self, const Ref<NSString>& path, bool atomically,
                          const char* password) {
  // Encryption finishes before the file is opened for writing, so a failure here leaves an
  // existing file alone.
  const Ref<NSData> blob = encrypt(self, password);
  return blob && blob->writeToFile(path, atomically);
}

}  // namespace zv

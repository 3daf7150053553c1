/*
 * Encrypts and decrypts under a key taken straight from a string. Both directions share one
 * helper, which copies the key into a zeroed stack buffer, runs CCCrypt and wipes the buffer.
 */
#include <string.h>

#include "ZVFoundation/Platform/Cryptography/Private/CCCrypt.h"
#include "ZVFoundation/Platform/Objects/NSException.h"
#include "ZVFoundation/Source/DataProtection/NSData+AES256.h"

namespace zv {
namespace {

constexpr size_t kKeyLength = 32;

Ref<NSData> transformed(const Ref<NSData>& data, CCOperation operation, const Ref<NSString>& key) {
  NSParameterAssert(key, "key != nil");
  // The extra byte holds the terminating NUL, so a key of 32 bytes still fits. A key of 5 bytes
  // leaves bytes 5 to 31 zero.
  char text[kKeyLength + 1] = {};
  Ref<NSData> result;
  if (data && key->getCString(text)) {
    result = CCCrypt(operation, {reinterpret_cast<const std::uint8_t*>(text), kKeyLength}, *data);
  }
  // A plain memset on a buffer about to go out of scope may be optimized away.
  explicit_bzero(text, sizeof text);
  return result;
}

}  // namespace

Ref<NSData> AES256EncryptWithKey(const Ref<NSData>& self, const Ref<NSString>& key) {
  return transformed(self, CCOperation::encrypt, key);
}

Ref<NSData> AES256DecryptWithKey(const Ref<NSData>& self, const Ref<NSString>& key) {
  return transformed(self, CCOperation::decrypt, key);
}

}  // namespace zv

/*
 * Keeps text in an encrypted file as bytes in an encoding that the caller names. The encoding is
 * not stored, so reading needs the same one as writing.
 */
#include "ZVFoundation/Source/Core/Text/NSString+ZVExtensions.h"
#include "ZVFoundation/Source/DataProtection/NSData+Encrypted.h"
#include "ZVFoundation/Source/DataProtection/NSString+Encrypted.h"

namespace zv {

Ref<NSString> stringWithContentsOfEncryptedFile(const Ref<NSString>& path, NSStringEncoding encoding,
                                                const char* password) {
  return stringWithData(dataWithContentsOfEncryptedFile(path, password), encoding);
}

bool writeToFileEncrypted(const Ref<NSString>& self, const Ref<NSString>& path, bool atomically,
                          NSStringEncoding encoding, const char* password) {
  // A nil string and a failed conversion both become nil data, which the NSData overload turns
  // into false.
  const Ref<NSData> bytes = self ? self->dataUsingEncoding(encoding) : nullptr;
  return writeToFileEncrypted(bytes, path, atomically, password);
}

}  // namespace zv

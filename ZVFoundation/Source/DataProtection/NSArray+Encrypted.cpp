/*
 * Keeps an array in an encrypted file as a serialized property list. Reading decrypts first and
 * parses second, and writing goes the other way, with the cipher and file work left to the NSData
 * functions.
 */
#include "ZVFoundation/Platform/Formats/NSPropertyListSerialization.h"
#include "ZVFoundation/Source/DataProtection/NSArray+Encrypted.h"
#include "ZVFoundation/Source/DataProtection/NSData+Encrypted.h"

namespace zv {

Ref<NSObject> arrayWithContentsOfEncryptedFile(const Ref<NSString>& path, const char* password) {
  return NSPropertyListSerialization::propertyListFromData(dataWithContentsOfEncryptedFile(path, password));
}

bool writeToFileEncrypted(const Ref<NSArray>& self, const Ref<NSString>& path, bool atomically,
                          const char* password) {
  // The type of the first argument selects the NSData overload. Nil from the serializer makes it
  // return false before the file is touched.
  return writeToFileEncrypted(NSPropertyListSerialization::dataFromPropertyList(self), path, atomically,
                              password);
}

}  // namespace zv

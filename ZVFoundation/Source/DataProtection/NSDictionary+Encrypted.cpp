/*
 * Keeps a dictionary in an encrypted file as a serialized property list. The root object is
 * returned without a check of its type, which is why the reader gives an NSObject.
 */
#include "ZVFoundation/Platform/Formats/NSPropertyListSerialization.h"
#include "ZVFoundation/Source/DataProtection/NSData+Encrypted.h"
#include "ZVFoundation/Source/DataProtection/NSDictionary+Encrypted.h"

namespace zv {

Ref<NSObject> dictionaryWithContentsOfEncryptedFile(const Ref<NSString>& path, const char* password) {
  return NSPropertyListSerialization::propertyListFromData(dataWithContentsOfEncryptedFile(path, password));
}

bool writeToFileEncrypted(const Ref<NSDictionary>& self, const Ref<NSString>& path, bool atomically,
                          const char* password) {
  // This calls the NSData overload, not itself, and nil from the serializer ends there as false.
  return writeToFileEncrypted(NSPropertyListSerialization::dataFromPropertyList(self), path, atomically,
                              password);
}

}  // namespace zv

#pragma once

/// \file
/// An XML property list in an encrypted file. The format, which is deterministic and not
/// authenticated, and the rules for passwords are those of NSData+Encrypted.h.

#include "ZVFoundation/Platform/Values/NSDictionary.h"
#include "ZVFoundation/Platform/Values/NSString.h"

namespace zv {

/// Whatever property list the file holds, be it an array: `cast` the result. Nil when the file cannot
/// be read, decrypted or parsed.
ZV_EXPORT Ref<NSObject> dictionaryWithContentsOfEncryptedFile(const Ref<NSString>& path,
                                                              const char* password);

/// Contents that are no property list give false, and leave the file as it was.
ZV_EXPORT bool writeToFileEncrypted(const Ref<NSDictionary>& self, const Ref<NSString>& path, bool atomically,
                                    const char* password);

}  // namespace zv

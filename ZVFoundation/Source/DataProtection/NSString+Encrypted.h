#pragma once

/// \file
/// Text in an encrypted file. The format, which is deterministic and not authenticated, and the
/// rules for passwords are those of NSData+Encrypted.h.

#include "ZVFoundation/Platform/Values/NSString.h"

namespace zv {

/// Nil when the file cannot be read or decrypted, or its bytes are not valid in the encoding.
ZV_EXPORT Ref<NSString> stringWithContentsOfEncryptedFile(const Ref<NSString>& path,
                                                          NSStringEncoding encoding, const char* password);

/// Text that the encoding cannot hold gives false, and leaves the file as it was.
ZV_EXPORT bool writeToFileEncrypted(const Ref<NSString>& self, const Ref<NSString>& path, bool atomically,
                                    NSStringEncoding encoding, const char* password);

}  // namespace zv

#pragma once

/// \file
/// Encryption under a password. A blob is AES in CBC mode with PKCS #7 padding and a vector of zeros,
/// and nothing else; its key is PBKDF2 with HMAC-SHA1, 1,000 iterations and the salt "Kelpmint".
///
/// **The format is deterministic and not authenticated.** Under one password, data that begins alike
/// gives blobs that begin alike. A change to a blob may go unnoticed, and a wrong password shows only
/// in the padding: about one in 256 gives other bytes in place of nil.
///
/// A password is its bytes up to the NUL, in no particular encoding; a null one raises. A nil
/// receiver gives nil or false.

#include "ZVFoundation/Platform/Values/NSData.h"
#include "ZVFoundation/Platform/Values/NSString.h"

namespace zv {

/// The key has 128 bits, or 256 with `useMaxKeySize`; the blob does not tell which. Nil when memory
/// runs out.
ZV_EXPORT Ref<NSData> encrypt(const Ref<NSData>& self, const char* password, bool useMaxKeySize = false);
/// Nil for a blob that is cut short or was made with another key, as far as that can be told.
ZV_EXPORT Ref<NSData> decrypt(const Ref<NSData>& self, const char* password, bool useMaxKeySize = false);

/// A file holds one blob, made with the 128-bit key. Nil when it cannot be read or decrypted.
ZV_EXPORT Ref<NSData> dataWithContentsOfEncryptedFile(const Ref<NSString>& path, const char* password);
ZV_EXPORT bool writeToFileEncrypted(const Ref<NSData>& self, const Ref<NSString>& path, bool atomically,
                                    const char* password);

}  // namespace zv

#pragma once

/// \file
/// AES-256 in CBC mode with PKCS #7 padding and a vector of zeros. Nothing is derived: the key is
/// the string's UTF-8, filled up to 32 bytes with zeros.
///
/// **The format is deterministic and not authenticated.** Under one key, data that begins alike gives
/// ciphertext that begins alike. A change to the ciphertext may go unnoticed, and a wrong key shows
/// only in the padding: about one in 256 gives other bytes in place of nil.
///
/// A key that is longer than 32 bytes or has no UTF-8 form gives nil, as does a nil receiver. A nil
/// key raises.

#include "ZVFoundation/Platform/Values/NSData.h"
#include "ZVFoundation/Platform/Values/NSString.h"

namespace zv {

ZV_EXPORT Ref<NSData> AES256EncryptWithKey(const Ref<NSData>& self, const Ref<NSString>& key);
/// Nil for data that is cut short or was made with another key, as far as that can be told.
ZV_EXPORT Ref<NSData> AES256DecryptWithKey(const Ref<NSData>& self, const Ref<NSString>& key);

}  // namespace zv

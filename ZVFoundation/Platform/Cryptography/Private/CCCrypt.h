#pragma once

#include <span>

#include "ZVFoundation/Platform/Values/NSData.h"

namespace zv {

enum class CCOperation { encrypt, decrypt };

/// AES in CBC mode with PKCS #7 padding and a vector of zeros, under a key of 16, 24 or 32 bytes.
/// Nil for another key, for input that does not decrypt, and when memory runs out.
Ref<NSData> CCCrypt(CCOperation operation, std::span<const std::uint8_t> key, const NSData& input);

}  // namespace zv

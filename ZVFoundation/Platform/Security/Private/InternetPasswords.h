#pragma once

#include "ZVFoundation/Platform/Security/SecKeychain.h"

namespace zv {

/// Deletes the item whose password `SecKeychainAddInternetPassword` with these arguments would
/// replace, for when the new password cannot be written; a failure is logged, naming the item.
/// Finding none is a success. A name that holds a NUL or a lone surrogate gives `errSecParam`: no
/// item can be filed under it, and its stand-in names another one.
OSStatus removeInternetPassword(const Ref<NSString>& server, const Ref<NSString>& account, std::uint16_t port,
                                SecProtocolType protocol, SecAuthenticationType authenticationType);

}  // namespace zv

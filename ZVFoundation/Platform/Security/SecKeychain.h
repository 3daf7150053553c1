#pragma once

/// \file
/// The user's keychain: passwords that the desktop's Secret Service keeps.
///
/// Any thread may call. A call waits for the service, and for the user when a keyring has to be
/// unlocked; where no service runs it gives `errSecNotAvailable` at once.
///
/// A name (server, service or account) that holds a NUL or a lone surrogate gives `errSecParam`: the
/// service could file it only under another name, which may be another user's item.

#include <deque>
#include <map>
#include <string>

#include "ZVFoundation/Platform/Security/SecStatus.h"
#include "ZVFoundation/Platform/Values/NSData.h"
#include "ZVFoundation/Platform/Values/NSString.h"

namespace zv {

using SecProtocolType = OSType;
inline constexpr SecProtocolType kSecProtocolTypeFTP = fourCharCode("ftp ");
inline constexpr SecProtocolType kSecProtocolTypeFTPS = fourCharCode("ftps");
inline constexpr SecProtocolType kSecProtocolTypeSSH = fourCharCode("ssh ");

using SecAuthenticationType = OSType;
inline constexpr SecAuthenticationType kSecAuthenticationTypeDefault = fourCharCode("dflt");

/// Names one password of the keychain, and holds nothing secret. Immutable.
class ZV_EXPORT SecKeychainItem : public NSObject {
 public:
  using Attributes = std::map<std::string, std::string>;

  explicit SecKeychainItem(Attributes attributes) : _attributes(std::move(attributes)) {}

  /// What the Secret Service files the item under.
  const Attributes& attributes() const { return _attributes; }

 private:
  const Attributes _attributes;
};

/// The items that a search found and has not handed out yet.
using SecKeychainSearch = std::deque<Ref<SecKeychainItem>>;

/// \name Writing
/// Each replaces the password of an item that agrees in all the other arguments.
/// @{
ZV_EXPORT OSStatus SecKeychainAddInternetPassword(const Ref<NSString>& server, const Ref<NSString>& account,
                                                  std::uint16_t port, SecProtocolType protocol,
                                                  SecAuthenticationType authenticationType,
                                                  const Ref<NSData>& password);
ZV_EXPORT OSStatus SecKeychainAddGenericPassword(const Ref<NSString>& service, const Ref<NSString>& account,
                                                 const Ref<NSData>& password);
/// @}

/// A nil `account` matches every one; of several items, the one written last is given.
ZV_EXPORT OSStatus SecKeychainFindGenericPassword(const Ref<NSString>& service, const Ref<NSString>& account,
                                                  Ref<SecKeychainItem>* item);

/// Searches the internet passwords. Finding none is a success.
ZV_EXPORT OSStatus SecKeychainSearchCreateFromAttributes(const Ref<NSString>& server,
                                                         SecProtocolType protocol, NSInteger port,
                                                         SecKeychainSearch* search);
/// Hands out the items in the order in which they were last written. At the end it gives
/// `errSecItemNotFound`, and leaves `item` as it is.
ZV_EXPORT OSStatus SecKeychainSearchCopyNext(SecKeychainSearch& search, Ref<SecKeychainItem>* item);

/// Reads the item's account name and password as they are now; `errSecItemNotFound` once it has
/// been deleted.
ZV_EXPORT OSStatus SecKeychainItemCopyAttributesAndData(const Ref<SecKeychainItem>& item,
                                                        Ref<NSData>* account, Ref<NSData>* data);

}  // namespace zv

#pragma once

#include <mutex>

#include "ZVFoundation/Platform/URLLoading/NSURLCredential.h"
#include "ZVFoundation/Platform/URLLoading/NSURLProtectionSpace.h"
#include "ZVFoundation/Platform/Values/NSDictionary.h"

namespace zv {

/// Credentials by protection space and user. Any thread may use it.
///
/// Permanent credentials are kept by the desktop's Secret Service, apart from the keychain's items,
/// and nowhere else. A call may therefore wait for the user to unlock a keyring.
class ZV_EXPORT NSURLCredentialStorage : public NSObject {
 public:
  static NSURLCredentialStorage& sharedCredentialStorage();

  /// The credentials by user name; nil when there are none. One for the session hides a permanent
  /// one of the same user.
  Ref<NSDictionary> credentialsForProtectionSpace(const Ref<NSURLProtectionSpace>& space) const;

  /// Keeps the credential as long as its persistence says, in place of the user's earlier one. A
  /// permanent one that has no password, that the service does not take, or whose user, password or
  /// space UTF-8 cannot hold exactly (a lone surrogate has no UTF-8), is kept as one for the session.
  /// When it has a password, the service then drops the user's earlier permanent password for the
  /// space, so that no later process is given it; where the service cannot, the log says so once.
  /// A nil argument or user raises `NSInvalidArgumentException`.
  void setCredential(const Ref<NSURLCredential>& credential, const Ref<NSURLProtectionSpace>& space);

 private:
  mutable std::mutex _mutex;
  std::unordered_map<Ref<NSObject>, NSMutableDictionary, ObjectHash, ObjectEqual> _sessionCredentials;
};

}  // namespace zv

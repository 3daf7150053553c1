#pragma once

#include "ZVFoundation/Platform/Values/NSString.h"

namespace zv {

/// How long the credential storage keeps a credential.
enum NSURLCredentialPersistence : NSUInteger {
  NSURLCredentialPersistenceNone = 0,
  /// Until the process ends.
  NSURLCredentialPersistenceForSession = 1,
  NSURLCredentialPersistencePermanent = 2,
};

/// A user name and a password, either of which may be nil. Immutable.
class ZV_EXPORT NSURLCredential : public NSObject {
 public:
  NSURLCredential(const Ref<NSString>& user, const Ref<NSString>& password,
                  NSURLCredentialPersistence persistence);

  static Ref<NSURLCredential> credentialWithUser(const Ref<NSString>& user, const Ref<NSString>& password,
                                                 NSURLCredentialPersistence persistence) {
    return make<NSURLCredential>(user, password, persistence);
  }

  const Ref<NSString>& user() const { return _user; }
  const Ref<NSString>& password() const { return _password; }
  NSURLCredentialPersistence persistence() const { return _persistence; }

  bool isEqual(const Ref<NSObject>& other) const override;
  NSUInteger hash() const override;
  /// Names the user, and never shows the password.
  Ref<NSString> description() const override;

 private:
  const Ref<NSString> _user;
  const Ref<NSString> _password;
  const NSURLCredentialPersistence _persistence;
};

}  // namespace zv

#include "ZVFoundation/Platform/URLLoading/NSURLCredential.h"

namespace zv {

NSURLCredential::NSURLCredential(const Ref<NSString>& user, const Ref<NSString>& password,
                                 NSURLCredentialPersistence persistence)
    : _user(user ? user->copy() : nullptr),
      _password(password ? password->copy() : nullptr),
      _persistence(persistence) {}

bool NSURLCredential::isEqual(const Ref<NSObject>& other) const {
  const auto credential = cast<NSURLCredential>(other);
  return credential && equalObjects(_user, credential->_user) &&
         equalObjects(_password, credential->_password) && _persistence == credential->_persistence;
}

NSUInteger NSURLCredential::hash() const { return ObjectHash()(_user); }

Ref<NSString> NSURLCredential::description() const {
  return NSString::stringWithFormat("%@: %@", NSObject::description(), _user);
}

}  // namespace zv

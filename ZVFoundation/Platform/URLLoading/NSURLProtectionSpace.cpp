#include "ZVFoundation/Platform/URLLoading/NSURLProtectionSpace.h"

namespace zv {
namespace {

Ref<NSString> copyOr(const Ref<NSString>& text, const Ref<NSString>& fallback = nullptr) {
  return text ? text->copy() : fallback;
}

}  // namespace

NSURLProtectionSpace::NSURLProtectionSpace(const Ref<NSString>& host, NSInteger port,
                                           const Ref<NSString>& protocol, const Ref<NSString>& realm,
                                           const Ref<NSString>& authenticationMethod)
    : _host(copyOr(host)),
      _port(port),
      _protocol(copyOr(protocol)),
      _realm(copyOr(realm)),
      _authenticationMethod(copyOr(authenticationMethod, NSURLAuthenticationMethodDefault)) {}

bool NSURLProtectionSpace::isEqual(const Ref<NSObject>& other) const {
  const auto space = cast<NSURLProtectionSpace>(other);
  return space && equalObjects(_host, space->_host) && _port == space->_port &&
         equalObjects(_protocol, space->_protocol) && equalObjects(_realm, space->_realm) &&
         equalObjects(_authenticationMethod, space->_authenticationMethod);
}

NSUInteger NSURLProtectionSpace::hash() const { return ObjectHash()(_host) ^ static_cast<NSUInteger>(_port); }

Ref<NSString> NSURLProtectionSpace::description() const {
  return NSString::stringWithFormat("%@://%@:%ld", _protocol, _host, _port);
}

}  // namespace zv

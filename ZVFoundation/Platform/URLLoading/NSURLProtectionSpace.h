#pragma once

#include "ZVFoundation/Platform/Values/NSString.h"

namespace zv {

inline constexpr const char* NSURLAuthenticationMethodDefault = "NSURLAuthenticationMethodDefault";

/// A server, or a realm of one, that asks for credentials. Immutable; two spaces are equal when all
/// their properties are.
class ZV_EXPORT NSURLProtectionSpace : public NSObject {
 public:
  /// `protocol` is a URL scheme. Any text may be nil; a nil method is the default one.
  NSURLProtectionSpace(const Ref<NSString>& host, NSInteger port, const Ref<NSString>& protocol,
                       const Ref<NSString>& realm = nullptr,
                       const Ref<NSString>& authenticationMethod = nullptr);

  const Ref<NSString>& host() const { return _host; }
  NSInteger port() const { return _port; }
  const Ref<NSString>& protocol() const { return _protocol; }
  const Ref<NSString>& realm() const { return _realm; }
  const Ref<NSString>& authenticationMethod() const { return _authenticationMethod; }

  bool isEqual(const Ref<NSObject>& other) const override;
  NSUInteger hash() const override;
  /// Such as "sftp://files.example:22".
  Ref<NSString> description() const override;

 private:
  const Ref<NSString> _host;
  const NSInteger _port;
  const Ref<NSString> _protocol;
  const Ref<NSString> _realm;
  const Ref<NSString> _authenticationMethod;
};

}  // namespace zv

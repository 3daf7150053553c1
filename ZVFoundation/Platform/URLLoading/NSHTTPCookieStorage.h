#pragma once

#include <mutex>
#include <vector>

#include "ZVFoundation/Platform/Values/NSArray.h"
#include "ZVFoundation/Platform/Values/NSDate.h"
#include "ZVFoundation/Platform/Values/NSURL.h"

namespace zv {

/// A cookie, and the requests that carry it. Immutable.
///
///     NSHTTPCookie::cookieWithProperties({.name = "session", .value = token, .domain = "example.org"});
class ZV_EXPORT NSHTTPCookie : public NSObject {
 public:
  struct Properties {
    Ref<NSString> name;
    Ref<NSString> value;
    /// One host or, with a leading dot, a domain and every host in it.
    Ref<NSString> domain;
    Ref<NSString> path = "/";
    /// A secure cookie travels over HTTPS only.
    bool isSecure = false;
    /// Nil for a cookie that lasts as long as the process.
    Ref<NSDate> expiresDate = nullptr;
  };

  /// Nil without a name, a value, a domain or a path.
  static Ref<NSHTTPCookie> cookieWithProperties(const Properties& properties);

  const Ref<NSString>& name() const { return _properties.name; }
  const Ref<NSString>& value() const { return _properties.value; }
  const Properties& properties() const { return _properties; }

 private:
  explicit NSHTTPCookie(Properties properties) : _properties(std::move(properties)) {}

  const Properties _properties;
};

/// The cookies that the application has set, kept in memory. Any thread may use it.
class ZV_EXPORT NSHTTPCookieStorage : public NSObject {
 public:
  static NSHTTPCookieStorage& sharedHTTPCookieStorage();

  /// Replaces a cookie of the same name, domain and path.
  void setCookie(const Ref<NSHTTPCookie>& cookie);
  void deleteCookie(const Ref<NSHTTPCookie>& cookie);

  /// The cookies that a request for `url` carries: those of longer paths first, then the older.
  Ref<NSArray> cookiesForURL(const Ref<NSURL>& url) const;

 private:
  mutable std::mutex _mutex;
  /// In the order in which they are sent.
  std::vector<Ref<NSHTTPCookie>> _cookies;
};

}  // namespace zv

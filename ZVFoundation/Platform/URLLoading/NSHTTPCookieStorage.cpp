#include "ZVFoundation/Platform/URLLoading/NSHTTPCookieStorage.h"

#include "ZVFoundation/Platform/Objects/Immortal.h"
#include "ZVFoundation/Platform/Objects/NSException.h"

namespace zv {
namespace {

auto isReplacedBy(const Ref<NSHTTPCookie>& cookie) {
  checkNotNil(cookie, "cookie");
  return [&wanted = cookie->properties()](const Ref<NSHTTPCookie>& candidate) {
    const auto& properties = candidate->properties();
    return properties.name->isEqualToString(wanted.name) &&
           properties.domain->isEqualToString(wanted.domain) && properties.path->isEqualToString(wanted.path);
  };
}

bool domainCovers(std::u16string_view domain, std::u16string_view host) {
  if (!domain.starts_with(u'.')) return host == domain;
  return host.ends_with(domain) || host == domain.substr(1);
}

/// "/cal" covers "/cal" and "/cal/home", but not "/calendar".
bool pathCovers(std::u16string_view scope, std::u16string_view path) {
  if (path.empty()) path = u"/";
  return path.starts_with(scope) &&
         (path.size() == scope.size() || scope.ends_with(u'/') || path[scope.size()] == u'/');
}

bool travelsTo(const NSHTTPCookie::Properties& cookie, const NSURL& url) {
  const auto host = url.host();
  const auto path = url.encodedPath();
  return host && domainCovers(cookie.domain->characters(), host->lowercaseString()->characters()) &&
         pathCovers(cookie.path->characters(), path ? path->characters() : u"") &&
         (!cookie.isSecure || url.scheme() == "https") &&
         (!cookie.expiresDate || cookie.expiresDate->timeIntervalSinceNow() > 0);
}

}  // namespace

Ref<NSHTTPCookie> NSHTTPCookie::cookieWithProperties(const Properties& properties) {
  if (!properties.name || !properties.value || !properties.domain || !properties.path) return nullptr;
  return Ref<NSHTTPCookie>::adopt(new NSHTTPCookie(
      {properties.name->copy(), properties.value->copy(), properties.domain->lowercaseString(),
       properties.path->copy(), properties.isSecure, properties.expiresDate}));
}

NSHTTPCookieStorage& NSHTTPCookieStorage::sharedHTTPCookieStorage() {
  static Immortal<NSHTTPCookieStorage> storage;
  return *storage;
}

void NSHTTPCookieStorage::setCookie(const Ref<NSHTTPCookie>& cookie) {
  const std::lock_guard lock(_mutex);
  if (const auto earlier = std::ranges::find_if(_cookies, isReplacedBy(cookie)); earlier != _cookies.end()) {
    *earlier = cookie;
  } else {
    const auto pathLength = [](const auto& stored) { return stored->properties().path->length(); };
    _cookies.insert(std::ranges::upper_bound(_cookies, pathLength(cookie), std::greater(), pathLength),
                    cookie);
  }
}

void NSHTTPCookieStorage::deleteCookie(const Ref<NSHTTPCookie>& cookie) {
  const std::lock_guard lock(_mutex);
  std::erase_if(_cookies, isReplacedBy(cookie));
}

Ref<NSArray> NSHTTPCookieStorage::cookiesForURL(const Ref<NSURL>& url) const {
  auto found = NSMutableArray::array();
  const std::lock_guard lock(_mutex);
  for (const auto& cookie : _cookies) {
    if (url && travelsTo(cookie->properties(), *url)) found->addObject(cookie);
  }
  return found;
}

}  // namespace zv

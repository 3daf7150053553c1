#include <list>

#include "Tests/Support/Testing.h"
#include "ZVFoundation/Platform/URLLoading/NSHTTPCookieStorage.h"
#include "ZVFoundation/Platform/URLLoading/NSURLRequest.h"
#include "ZVFoundation/Platform/URLLoading/ProxySettings.h"

namespace zv {
namespace {

TEST(NSURLRequest, FieldsAreNamedInAnyCaseAndCopiesStayAsTheyWere) {
  const auto request = NSMutableURLRequest::requestWithURL(NSURL::URLWithString("http://example.org/"));
  request->addValue("a", "Accept");
  request->addValue("b", "ACCEPT");
  const auto copy = request->copy();
  EXPECT_EQUAL_OBJECTS(copy, request);

  request->setValue("c", "accept");
  EXPECT_EQ(request->valueForHTTPHeaderField("Accept"), "c");
  EXPECT_FALSE(copy->isEqual(request));
  request->setValue(nullptr, "accept");
  EXPECT_TRUE(request->allHTTPHeaderFields().empty());
  EXPECT_EQ(copy->valueForHTTPHeaderField("accept"), "a,b");
}

TEST(NSHTTPCookieStorage, ACookieGoesOnlyWhereItBelongs) {
  NSHTTPCookieStorage storage;
  const auto set = [&](const NSHTTPCookie::Properties& properties) {
    auto cookie = NSHTTPCookie::cookieWithProperties(properties);
    storage.setCookie(cookie);
    return cookie;
  };
  set({.name = "host", .value = "old", .domain = "example.org"});
  set({.name = "domain", .value = "", .domain = ".Example.org"});
  set({.name = "path", .value = "", .domain = "example.org", .path = "/cal"});
  set({.name = "secure", .value = "", .domain = "example.org", .isSecure = true});
  set({.name = "expired", .value = "", .domain = "example.org", .expiresDate = NSDate::distantPast()});
  set({.name = "host", .value = "new", .domain = "example.org"});
  storage.deleteCookie(set({.name = "deleted", .value = "", .domain = "example.org"}));

  const std::pair<const char*, const char*> cases[] = {
      {"http://EXAMPLE.org", "host=new;domain=;"},
      {"https://example.org/cal/a", "path=;host=new;domain=;secure=;"},
      {"http://example.org/calendar", "host=new;domain=;"},
      {"http://www.example.org/", "domain=;"},
      {"http://badexample.org/", ""},
      {"file:///cal", ""}};
  for (const auto& [address, expected] : cases) {
    NSMutableString sent;
    for (const auto& cookie : storage.cookiesForURL(NSURL::URLWithString(address))) {
      sent.appendFormat("%@=%@;", cast<NSHTTPCookie>(cookie)->name(), cast<NSHTTPCookie>(cookie)->value());
    }
    EXPECT_EQ(sent.UTF8String(), expected) << address;
  }
}

TEST(ProxySettings, ChoosesByTheEnvironment) {
  const struct {
    std::vector<std::pair<const char*, const char*>> variables;
    const char* scheme;
    const char* proxy;
  } cases[] = {
      {{{"http_proxy", "web:3128"}}, "http", "http://web:3128"},
      {{{"http_proxy", "web:3128"}}, "https", nullptr},
      {{{"http_proxy", "http://web"}}, "http", nullptr},
      {{{"HTTP_PROXY", "web:3128"}}, "http", nullptr},
      {{{"HTTPS_PROXY", "http://me:pw@web:1/"}}, "https", "http://me:pw@web:1/"},
      {{{"ftp_proxy", "web:21"}}, "ftps", "http://web:21"},
      {{{"http_proxy", "web:3128"}, {"all_proxy", "gate:1080"}}, "http", "socks5://gate:1080"},
      {{{"all_proxy", "socks://gate:1080/"}}, "sftp", "socks5://gate:1080/"},
      {{{"all_proxy", "http://web:3128"}}, "https", "http://web:3128"},
      {{{"all_proxy", "http://web:3128"}}, "sftp", nullptr},
  };
  for (const auto& [variables, scheme, proxy] : cases) {
    std::list<test::ScopedVariable> environment;
    for (const auto& [name, value] : variables) environment.emplace_back(name, value);
    EXPECT_EQUAL_OBJECTS(ProxySettings::proxyForScheme(scheme), NSURL::URLWithString(proxy))
        << variables.front().first << " for " << scheme;
  }
}

}  // namespace
}  // namespace zv

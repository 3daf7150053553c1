#include "ZVFoundation/Platform/URLLoading/Private/CURLSupport.h"

#include <algorithm>
#include <new>

#include "ZVFoundation/Platform/URLLoading/NSHTTPCookieStorage.h"
#include "ZVFoundation/Platform/URLLoading/Private/Schemes.h"
#include "ZVFoundation/Platform/URLLoading/ProxySettings.h"

namespace zv {

CURL* newEasyHandle() {
  [[maybe_unused]] static const CURLcode startUp = curl_global_init(CURL_GLOBAL_DEFAULT);
  CURL* easy = curl_easy_init();
  if (!easy) throw std::bad_alloc();
  return easy;
}

std::optional<std::string> protocolText(const Ref<NSString>& text) {
  if (!text) return std::nullopt;
  const auto units = text->characters();
  const auto isAllowed = [](unichar unit) {
    return unit < 0x80 && unit != u'\r' && unit != u'\n' && unit != 0;
  };
  if (!std::ranges::all_of(units, isAllowed)) return std::nullopt;
  return std::string(units.begin(), units.end());
}

void appendLine(CURLStringList& list, const std::string& line) {
  curl_slist* head = curl_slist_append(list.get(), line.c_str());
  if (!head) throw std::bad_alloc();
  if (!list) list.reset(head);
}

void appendHeaderFields(CURLStringList& list, const NSURLRequest& request) {
  for (const auto& field : request.allHTTPHeaderFields()) {
    const auto name = protocolText(field.name);
    const auto value = protocolText(field.value);
    if (name && value) appendLine(list, *name + ": " + *value);
  }
}

std::optional<std::string> cookieLine(const NSURLRequest& request, const Ref<NSURL>& url) {
  std::string line;
  for (const auto& object : NSHTTPCookieStorage::sharedHTTPCookieStorage().cookiesForURL(url)) {
    const auto cookie = cast<NSHTTPCookie>(object);
    const auto pair = NSString::stringWithFormat("%@=%@", cookie->name(), cookie->value());
    if (!isASCII(pair->characters())) return std::nullopt;
    if (const auto text = protocolText(pair)) line += (line.empty() ? "Cookie: " : "; ") + *text;
  }
  if (line.empty() || request.valueForHTTPHeaderField("Cookie")) return std::nullopt;
  return line;
}

void applyProxySettings(CURL* easy, const Ref<NSString>& scheme) {
  // The empty strings keep libcurl from reading the environment by rules of its own.
  const auto proxy = ProxySettings::proxyForScheme(scheme);
  curl_easy_setopt(easy, CURLOPT_PROXY, proxy ? proxy->absoluteString()->UTF8String().c_str() : "");
  if (proxy) curl_easy_setopt(easy, CURLOPT_NOPROXY, "");

  // Without a tunnel an HTTP proxy would speak FTP in our place, and without TLS.
  if (scheme == "ftps") curl_easy_setopt(easy, CURLOPT_HTTPPROXYTUNNEL, 1L);
  if (isFTPScheme(scheme) && !ProxySettings::usesPassiveFTP()) curl_easy_setopt(easy, CURLOPT_FTPPORT, "-");
}

void followRedirects(CURL* easy) {
  constexpr long kMostRedirects = 10;
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMostRedirects);
}

void keepRedirectsInHTTP(CURL* easy) { curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https"); }

}  // namespace zv

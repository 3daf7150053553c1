#include "ZVFoundation/Platform/URLLoading/Private/NetworkURLProtocol.h"

#include <new>

#include "ZVFoundation/Platform/Machine/Clock.h"
#include "ZVFoundation/Platform/URLLoading/NSHTTPCookieStorage.h"
#include "ZVFoundation/Platform/URLLoading/NSURLError.h"
#include "ZVFoundation/Platform/URLLoading/Private/CURLSupport.h"
#include "ZVFoundation/Platform/Values/NSCharacterSet.h"

namespace zv {
namespace {

constexpr long kMostRedirects = 10;

Ref<NSString> schemeOf(const NSURLRequest& request) {
  const auto scheme = request.URL()->scheme();
  return scheme ? scheme->lowercaseString() : nullptr;
}

NSTimeInterval uptime() { return Clock::current()->uptime(); }

NSURLErrorCode codeForResult(CURLcode result) {
  switch (result) {
    case CURLE_URL_MALFORMAT:
      return NSURLErrorBadURL;
    case CURLE_OPERATION_TIMEDOUT:
      return NSURLErrorTimedOut;
    case CURLE_UNSUPPORTED_PROTOCOL:
      return NSURLErrorUnsupportedURL;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return NSURLErrorCannotFindHost;
    case CURLE_COULDNT_CONNECT:
      return NSURLErrorCannotConnectToHost;
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
      return NSURLErrorNetworkConnectionLost;
    case CURLE_TOO_MANY_REDIRECTS:
      return NSURLErrorHTTPTooManyRedirects;
    case CURLE_LOGIN_DENIED:
      return NSURLErrorUserAuthenticationRequired;
    case CURLE_REMOTE_FILE_NOT_FOUND:
      return NSURLErrorFileDoesNotExist;
    case CURLE_PEER_FAILED_VERIFICATION:
      return NSURLErrorServerCertificateUntrusted;
    default:
      return NSURLErrorUnknown;
  }
}

/// The lines of the request's own header fields and, unless those have one, of its cookies.
std::vector<Ref<NSString>> headerLines(const NSURLRequest& request) {
  std::vector<Ref<NSString>> lines;
  for (const auto& [name, value] : request.allHTTPHeaderFields()) {
    lines.push_back(NSString::stringWithFormat("%@: %@", name, value));
  }
  NSMutableArray pairs;
  for (const auto& each : NSHTTPCookieStorage::sharedHTTPCookieStorage().cookiesForURL(request.URL())) {
    const auto cookie = cast<NSHTTPCookie>(each);
    pairs.addObject(NSString::stringWithFormat("%@=%@", cookie->name(), cookie->value()));
  }
  // As a header line, and only so, libcurl keeps them from another host that a redirect leads to.
  if (pairs.count() > 0 && !request.valueForHTTPHeaderField("Cookie")) {
    lines.push_back(NSString::stringWithFormat("Cookie: %@", pairs.componentsJoinedByString("; ")));
  }
  return lines;
}

template <class Value>
Value infoOf(CURL* easy, CURLINFO info) {
  Value value{};
  curl_easy_getinfo(easy, info, &value);
  return value;
}

struct ContentType {
  Ref<NSString> MIMEType;
  Ref<NSString> charset;
};

ContentType parseContentType(const Ref<NSString>& field) {
  if (!field) return {};
  constexpr std::u16string_view charsetPrefix = u"charset=";
  const auto padding = NSCharacterSet::characterSetWithCharactersInString(" \t\"");
  ContentType type;
  for (const auto& each : field->lowercaseString()->componentsSeparatedByString(";")) {
    const auto part = cast<NSString>(each)->stringByTrimmingCharactersInSet(padding);
    if (!type.MIMEType) {
      type.MIMEType = part;
    } else if (part->characters().starts_with(charsetPrefix)) {
      type.charset = part->substringFromIndex(charsetPrefix.size())->stringByTrimmingCharactersInSet(padding);
    }
  }
  return type;
}

Ref<NSURLResponse> responseOf(CURL* easy, const NSURLRequest& request) {
  const auto length = infoOf<curl_off_t>(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T);
  if (schemeOf(request) == "ftp") return make<NSURLResponse>(request.URL(), nullptr, length, nullptr);
  const auto url = NSURL::URLWithString(infoOf<const char*>(easy, CURLINFO_EFFECTIVE_URL));
  const auto [MIMEType, charset] = parseContentType(infoOf<const char*>(easy, CURLINFO_CONTENT_TYPE));
  return make<NSHTTPURLResponse>(url ? url : request.URL(), infoOf<long>(easy, CURLINFO_RESPONSE_CODE),
                                 MIMEType, length, charset);
}

}  // namespace

bool NetworkURLProtocol::canInitWithRequest(const Ref<NSURLRequest>& request) {
  const auto scheme = schemeOf(*request);
  return scheme == "http" || scheme == "https" || scheme == "ftp";
}

void NetworkURLProtocol::startLoading() {
  _easy.reset(newEasyHandle());
  applyRequest();
  applyHeaders();
  applyCallbacks();
  _lastActivity = uptime();
  conclude(curl_easy_perform(_easy.get()));
  // Taking leave of an FTP server can block, which the delegate's thread must not.
  _easy.reset();
}

void NetworkURLProtocol::applyRequest() {
  CURL* easy = _easy.get();
  applyProxySettings(easy, schemeOf(*request()));
  applySystemTrust(easy);
  curl_easy_setopt(easy, CURLOPT_URL, request()->URL()->absoluteString()->UTF8String().c_str());
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_HTTPAUTH, CURLAUTH_BASIC | CURLAUTH_DIGEST);
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMostRedirects);
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
}

void NetworkURLProtocol::applyHeaders() {
  for (const auto& line : headerLines(*request())) {
    const auto text = protocolText(line);
    if (!text) continue;
    curl_slist* list = curl_slist_append(_headers.get(), text->c_str());
    if (!list) throw std::bad_alloc();
    if (!_headers) _headers.reset(list);
  }
  curl_easy_setopt(_easy.get(), CURLOPT_HTTPHEADER, _headers.get());
}

void NetworkURLProtocol::applyCallbacks() {
  CURL* easy = _easy.get();
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, didReceiveHeader);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, didReceiveBody);
  curl_easy_setopt(easy, CURLOPT_XFERINFODATA, this);
  curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, didProgress);
  curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
}

size_t NetworkURLProtocol::didReceiveHeader(char*, size_t size, size_t count, void* protocol) {
  static_cast<NetworkURLProtocol*>(protocol)->_lastActivity = uptime();
  return size * count;
}

size_t NetworkURLProtocol::didReceiveBody(char* bytes, size_t size, size_t count, void* protocol) {
  auto* self = static_cast<NetworkURLProtocol*>(protocol);
  try {
    self->sendResponseOnce();
    self->client()->URLProtocolDidLoadData(self, NSData::dataWithBytes(bytes, size * count));
  } catch (...) {
    return CURL_WRITEFUNC_ERROR;
  }
  // Only now: waiting for a slow delegate is no silence of the server.
  self->_lastActivity = uptime();
  return size * count;
}

int NetworkURLProtocol::didProgress(void* protocol, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  const auto* self = static_cast<NetworkURLProtocol*>(protocol);
  return self->_isStopped || self->hasTimedOut() ? 1 : 0;
}

bool NetworkURLProtocol::hasTimedOut() const {
  const NSTimeInterval limit = request()->timeoutInterval();
  return limit > 0 && uptime() - _lastActivity > limit;
}

void NetworkURLProtocol::sendResponseOnce() {
  if (std::exchange(_didSendResponse, true)) return;
  client()->URLProtocolDidReceiveResponse(this, responseOf(_easy.get(), *request()),
                                          NSURLCacheStorageNotAllowed);
}

void NetworkURLProtocol::conclude(CURLcode result) {
  if (_isStopped) return;
  if (result == CURLE_OK) {
    sendResponseOnce();
    return client()->URLProtocolDidFinishLoading(this);
  }
  if (result == CURLE_ABORTED_BY_CALLBACK) result = CURLE_OPERATION_TIMEDOUT;
  client()->URLProtocolDidFailWithError(
      this, errorLoadingURL(request()->URL(), codeForResult(result), curl_easy_strerror(result)));
}

}  // namespace zv

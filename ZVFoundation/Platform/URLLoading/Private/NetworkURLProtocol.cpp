#include "ZVFoundation/Platform/URLLoading/Private/NetworkURLProtocol.h"

#include "ZVFoundation/Platform/Machine/Clock.h"
#include "ZVFoundation/Platform/Objects/Private/CurrentException.h"
#include "ZVFoundation/Platform/URLLoading/NSURLError.h"
#include "ZVFoundation/Platform/URLLoading/Private/Schemes.h"
#include "ZVFoundation/Platform/URLLoading/Private/TLSVerification.h"
#include "ZVFoundation/Platform/URLLoading/Private/URLErrors.h"
#include "ZVFoundation/Platform/Values/NSCharacterSet.h"

namespace zv {
namespace {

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

struct ContentType {
  Ref<NSString> MIMEType;
  Ref<NSString> charset;
};

ContentType parseContentType(const Ref<NSString>& field) {
  if (!field) return {};
  constexpr std::u16string_view kCharsetPrefix = u"charset=";
  const auto padding = NSCharacterSet::characterSetWithCharactersInString(" \t\"");
  ContentType type;
  for (const auto& each : field->lowercaseString()->componentsSeparatedByString(";")) {
    const auto part = cast<NSString>(each)->stringByTrimmingCharactersInSet(padding);
    if (!type.MIMEType) {
      type.MIMEType = part;
    } else if (part->characters().starts_with(kCharsetPrefix)) {
      type.charset =
          part->substringFromIndex(kCharsetPrefix.size())->stringByTrimmingCharactersInSet(padding);
    }
  }
  return type;
}

Ref<NSURLResponse> responseOf(CURL* easy, const NSURLRequest& request) {
  const auto length = infoOf<curl_off_t>(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T);
  if (lowercaseSchemeOf(request.URL()) == "ftp") {
    return make<NSURLResponse>(request.URL(), nullptr, length, nullptr);
  }
  const auto url = NSURL::URLWithString(infoOf<const char*>(easy, CURLINFO_EFFECTIVE_URL));
  const auto [MIMEType, charset] = parseContentType(infoOf<const char*>(easy, CURLINFO_CONTENT_TYPE));
  return make<NSHTTPURLResponse>(url ? url : request.URL(), infoOf<long>(easy, CURLINFO_RESPONSE_CODE),
                                 MIMEType, length, charset);
}

}  // namespace

bool NetworkURLProtocol::canInitWithRequest(const Ref<NSURLRequest>& request) {
  const auto scheme = lowercaseSchemeOf(request->URL());
  return isHTTPScheme(scheme) || scheme == "ftp";
}

void NetworkURLProtocol::startLoading() {
  _easy = std::make_unique<EasyHandle>();
  applyRequest();
  applyHeaders();
  applyCallbacks();
  _lastActivity = uptime();
  conclude(_easy->perform());
  // Taking leave of an FTP server can block, which the delegate's thread must not.
  _easy.reset();
}

void NetworkURLProtocol::applyRequest() {
  CURL* easy = _easy->get();
  const auto scheme = lowercaseSchemeOf(request()->URL());
  applyProxySettings(easy, scheme);
  applySystemTrust(easy);
  curl_easy_setopt(easy, CURLOPT_URL, request()->URL()->absoluteString()->UTF8String().c_str());
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_HTTPAUTH, CURLAUTH_BASIC | CURLAUTH_DIGEST);
  followRedirects(easy);
  keepRedirectsInHTTP(easy);
  // An FTP response has no status, so the error page of an HTTP proxy would pass for the file.
  if (scheme == "ftp") curl_easy_setopt(easy, CURLOPT_FAILONERROR, 1L);
}

void NetworkURLProtocol::applyHeaders() {
  appendHeaderFields(_headers, *request());
  if (const auto cookies = cookieLine(*request(), request()->URL())) appendLine(_headers, *cookies);
  curl_easy_setopt(_easy->get(), CURLOPT_HTTPHEADER, _headers.get());
}

void NetworkURLProtocol::applyCallbacks() {
  CURL* easy = _easy->get();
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
  // A thread that ends here ends through libcurl's frames too.
  const bool isDelivered = handlingExceptions(
      [&] {
        // The client is the host's, and may end the thread as the host lets it.
        const HostsCancellation cancellation;
        self->sendResponseOnce();
        self->client()->URLProtocolDidLoadData(self, NSData::dataWithBytes(bytes, size * count));
        return true;
      },
      [] { return false; });
  if (!isDelivered) return CURL_WRITEFUNC_ERROR;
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
  client()->URLProtocolDidReceiveResponse(this, responseOf(_easy->get(), *request()),
                                          NSURLCacheStorageNotAllowed);
}

void NetworkURLProtocol::conclude(CURLcode result) {
  if (_isStopped) return;
  if (result == CURLE_OK) {
    sendResponseOnce();
    return client()->URLProtocolDidFinishLoading(this);
  }
  if (result == CURLE_ABORTED_BY_CALLBACK) result = CURLE_OPERATION_TIMEDOUT;
  client()->URLProtocolDidFailWithError(this, errorForURL(request()->URL(), NSURLErrorDomain,
                                                          codeForResult(result), curl_easy_strerror(result)));
}

}  // namespace zv

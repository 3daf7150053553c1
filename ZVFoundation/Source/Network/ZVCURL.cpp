#include "ZVFoundation/Source/Network/ZVCURL.h"

#include <limits>

#include "ZVFoundation/Platform/Files/NSUserDefaults.h"
#include "ZVFoundation/Platform/Machine/Private/Routes.h"
#include "ZVFoundation/Platform/Objects/Immortal.h"
#include "ZVFoundation/Platform/Objects/Private/CurrentException.h"
#include "ZVFoundation/Platform/Security/Private/KnownHost.h"
#include "ZVFoundation/Platform/URLLoading/Private/CURLSupport.h"
#include "ZVFoundation/Platform/URLLoading/Private/TLSVerification.h"
#include "ZVFoundation/Source/Core/Runtime/NSObject+ZVExtensions.h"
#include "ZVFoundation/Source/Core/Runtime/ZVUtilities.h"
#include "ZVFoundation/Source/Core/Text/NSString+ZVExtensions.h"
#include "ZVFoundation/Source/Network/Private/URLRewriting.h"
#include "ZVFoundation/Source/Network/Private/ZVCURLCallbacks.h"

namespace zv {
namespace {

constexpr long kVerifyHostName = 2;
constexpr unsigned long kAnyAuthenticationButNegotiate = 0xFFFFFFFFUL & ~CURLAUTH_NEGOTIATE;
/// An HTTP/1.0 server never says "100 Continue", and libcurl would wait a second before each body.
constexpr long kContinueTimeoutMilliseconds = 100;
/// A debugging allocator under which everything is too slow for a time-out to mean anything.
constexpr const char* kGuardAllocatorPath = "/usr/lib/libgmalloc.dylib";

bool isSet(const char* key) { return NSUserDefaults::standardUserDefaults().boolForKey(key); }

const std::optional<std::string>& userAgent() {
  static Immortal<std::optional<std::string>> agent([] {
    const auto application = NSBundle::mainBundle();
    const char* version = curlVersion();
    if (!application) return protocolText(version);
    const auto& info = application->infoDictionary();
    return protocolText(NSString::stringWithFormat("%@/%@ %s", info->objectForKey("CFBundleExecutable"),
                                                   info->objectForKey("CFBundleVersion"), version));
  }());
  return *agent;
}

bool isWebMailHost(const Ref<NSString>& host) {
  const auto domain = NSUserDefaults::standardUserDefaults().stringForKey(ZVCURLWebMailDomain);
  return domain && !isEmpty(domain) && containsString(host, domain, NSCaseInsensitiveSearch);
}

std::size_t discardBody(char* /*bytes*/, std::size_t size, std::size_t count, void* /*unused*/) {
  return size * count;
}

int checkServerKey(CURL* /*easy*/, const curl_khkey* /*expected*/, const curl_khkey* shown,
                   curl_khmatch /*match*/, void* host) {
  // A thread that ends here ends through libcurl's frames too.
  return handlingExceptions(
      [&] {
        return static_cast<KnownHost*>(host)->acceptKey({shown->key, shown->len}) ? CURLKHSTAT_FINE
                                                                                  : CURLKHSTAT_REJECT;
      },
      [] { return CURLKHSTAT_REJECT; });
}

bool usesSSH(const Ref<NSURL>& url) {
  // libcurl takes a scheme in any case, so the check of the key must too.
  const auto scheme = lowercaseSchemeOf(url);
  return scheme == "sftp" || scheme == "scp";
}

}  // namespace

ZVCURL::ZVCURL(const Ref<NSURLRequest>& request, Ref<NSString> user, Ref<NSString> password)
    : _transfers(std::make_unique<EasyHandle>()),
      _curlPtr(_transfers->get()),
      _request(request ? request->copy() : nullptr),
      _username(std::move(user)),
      _password(std::move(password)) {}

// Closing the connections comes after the rest of the object has gone, and must not log or report.
ZVCURL::~ZVCURL() {
  if (!_transfers->isLost()) curl_easy_reset(_curlPtr);
}

CURLcode ZVCURL::performTransfer() { return _transfers->perform(); }

bool ZVCURL::isHostWithNameReachable(const Ref<NSString>& host) {
  if (!host) return false;
  const auto flags = reachabilityOfName(host);
  if (isReachableAtOnce(flags)) return true;

  auto line =
      NSString::stringWithFormat("SCNetworkReachabilityGetFlags() result for host %@: %u", host, flags)
          ->UTF8String();
  ZVCURLDebugCallback(nullptr, CURLINFO_TEXT, line.data(), line.size(), nullptr);
  return false;
}

bool ZVCURL::isEqual(const Ref<NSObject>& other) const {
  const auto* transfer = dynamic_cast<const ZVCURL*>(other.get());
  return transfer && typeid(*transfer) == typeid(*this) && equalObjects(_request, transfer->_request);
}

NSUInteger ZVCURL::hash() const { return ObjectHash()(_request); }

Ref<NSURL> ZVCURL::requestURL() const { return _request ? _request->URL() : nullptr; }

Ref<NSString> ZVCURL::requestHost() const {
  const auto url = requestURL();
  return url ? url->host() : nullptr;
}

void ZVCURL::performCURL() {
  requestConcreteImplementationForSelector(this, ZV_SELECTOR(ZVCURL, performCURL));
}

void ZVCURL::prepareCURL() { prepareCURLForRequest(_request); }

void ZVCURL::prepareCURLForRequest(const Ref<NSURLRequest>& request) {
  curl_easy_reset(_curlPtr);
  _failureReason.front() = '\0';
  _failedCert = nullptr;
  _failedTrust = nullptr;
  _didAskDelegate = false;

  const auto url = URLByResolvingWebcal(request ? request->URL() : nullptr);
  const auto scheme = schemeOf(url);
  if (url) {
    applyProxySettings(_curlPtr, scheme);
    applyURL(url);
    applyTimeout(request->timeoutInterval());
    if (isHTTPScheme(scheme)) applyHeaders(*request, url);
    applyCredentials(url);
  }
  applyVerification(url);
  applyReplyHandling();
  // libcurl takes any other choice as a demand for SASL, which fails anonymous and simple binds.
  if (scheme == "ldap") setOption(CURLOPT_HTTPAUTH, CURLAUTH_BASIC);
  applyVerboseLog();
}

void ZVCURL::applyURL(const Ref<NSURL>& url) {
  const bool turnsToTLS = url->scheme() == "ftps" && !isSet(ZVCURLUseImplicitFTPSSL);
  if (turnsToTLS) setOption(CURLOPT_USE_SSL, long{CURLUSESSL_CONTROL});
  const auto target = turnsToTLS ? URLByReplacingScheme(*url, "ftp") : url;
  if (const auto address = protocolText(target->absoluteString())) setOption(CURLOPT_URL, address->c_str());
}

void ZVCURL::applyTimeout(NSTimeInterval interval) {
  // libcurl counts milliseconds in an int; any longer time-out is as good as none.
  constexpr NSTimeInterval kLongest = std::numeric_limits<int>::max() / 1000.0;
  // An allocator is there from the start of the process, or not at all.
  static const bool isGuarded = ZVIsImageWithPathLoaded(kGuardAllocatorPath);
  if (interval >= 1 && interval < kLongest && !isGuarded) {
    setOption(CURLOPT_TIMEOUT, static_cast<long>(interval));
  }
}

void ZVCURL::applyHeaders(const NSURLRequest& request, const Ref<NSURL>& url) {
  if (userAgent()) setOption(CURLOPT_USERAGENT, userAgent()->c_str());

  if (!_httpHeaders) appendHeaderFields(_httpHeaders, request);
  if (isWebMailHost(url->host())) appendLine(_httpHeaders, "Expect: ");

  _sentHeaders.reset();
  if (const auto cookies = cookieLine(request, url)) {
    appendLine(_sentHeaders, *cookies + ';');
    for (const auto* line = _httpHeaders.get(); line; line = line->next) appendLine(_sentHeaders, line->data);
  }
  setOption(CURLOPT_HTTPHEADER, (_sentHeaders ? _sentHeaders : _httpHeaders).get());
}

void ZVCURL::applyCredentials(const Ref<NSURL>& url) {
  const auto user = protocolText(url->user() ? url->user() : _username);
  const auto password = protocolText(url->password() ? url->password() : _password);
  if (!user || !password) return;
  setOption(CURLOPT_USERNAME, user->c_str());
  setOption(CURLOPT_PASSWORD, password->c_str());
}

void ZVCURL::applyVerification(const Ref<NSURL>& url) {
  setOption(CURLOPT_SSL_VERIFYHOST, kVerifyHostName);
  if (isSet(ZVCURLInsecureMode)) {
    setOption(CURLOPT_SSL_VERIFYPEER, 0L);
    return;
  }
  setTLSHook(_curlPtr, ZVCURLSSLCustomize, this);

  if (!usesSSH(url)) return;
  const auto host = url->host();
  const auto port = url->port();
  _knownHost = std::make_unique<KnownHost>(host ? host->UTF8String() : "",
                                           port ? port->intValue() : KnownHost::kDefaultPort);
  setOption(CURLOPT_SSH_KNOWNHOSTS, _knownHost->pathOfExpectedKeys().c_str());
  setOption(CURLOPT_SSH_KEYFUNCTION, checkServerKey);
  setOption(CURLOPT_SSH_KEYDATA, _knownHost.get());
}

void ZVCURL::applyReplyHandling() {
  setOption(CURLOPT_NOSIGNAL, 1L);
  // `collectHeaderLine` knows no later version's status line.
  setOption(CURLOPT_HTTP_VERSION, long{CURL_HTTP_VERSION_1_1});
  setOption(CURLOPT_EXPECT_100_TIMEOUT_MS, kContinueTimeoutMilliseconds);
  setOption(CURLOPT_HTTPAUTH, kAnyAuthenticationButNegotiate);
  setOption(CURLOPT_FAILONERROR, 1L);
  setOption(CURLOPT_ERRORBUFFER, _failureReason.data());
  followRedirects(_curlPtr);
  // libcurl would write to the host's standard output.
  setOption(CURLOPT_WRITEFUNCTION, discardBody);
}

void ZVCURL::applyVerboseLog() {
  if (!isSet(ZVCURLVerboseMode)) return;
  setOption(CURLOPT_VERBOSE, 1L);
  setOption(CURLOPT_DEBUGFUNCTION, ZVCURLDebugCallback);
  setOption(CURLOPT_DEBUGDATA, this);
}

}  // namespace zv

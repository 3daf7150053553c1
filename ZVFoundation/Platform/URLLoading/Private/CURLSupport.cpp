#include "ZVFoundation/Platform/URLLoading/Private/CURLSupport.h"

#include <pthread.h>

#include <algorithm>
#include <new>

#include "ZVFoundation/Platform/Scheduling/Private/CancellationHeldOff.h"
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

namespace {

constexpr int kLongestWaitMilliseconds = 1000;

CURLcode resultOf(CURLMcode code) {
  return code == CURLM_OUT_OF_MEMORY ? CURLE_OUT_OF_MEMORY : CURLE_BAD_FUNCTION_ARGUMENT;
}

/// The cancellation state that the host gave the thread before its transfer.
thread_local int tHostsCancelState = PTHREAD_CANCEL_ENABLE;

/// Keeps the thread from being cancelled, but while `wait` runs, as the host has it.
class CancellationOnlyInWaits {
 public:
  CancellationOnlyInWaits() : _outerHostsState(tHostsCancelState) {
    pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, &_hostState);
    tHostsCancelState = _hostState;
  }
  ~CancellationOnlyInWaits() {
    tHostsCancelState = _outerHostsState;
    pthread_setcancelstate(_hostState, nullptr);
  }
  CancellationOnlyInWaits(const CancellationOnlyInWaits&) = delete;
  CancellationOnlyInWaits& operator=(const CancellationOnlyInWaits&) = delete;

  template <class Wait>
  CURLMcode wait(Wait wait) const {
    pthread_setcancelstate(_hostState, nullptr);
    const CURLMcode code = wait();
    pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, nullptr);
    return code;
  }

 private:
  const int _outerHostsState;
  int _hostState = PTHREAD_CANCEL_ENABLE;
};

/// Takes the handle out of the multi handle when the transfer ends, however it ends, unless libcurl
/// was busy with it then.
class Participation {
 public:
  Participation(CURLM* multi, CURL* easy, bool& isLost) : _multi(multi), _easy(easy), _isLost(isLost) {}
  ~Participation() {
    if (!_isAtRest) {
      _isLost = true;
      return;
    }
    // Closing the connection must not be cut short by a cancellation that is still pending.
    pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, nullptr);
    curl_multi_remove_handle(_multi, _easy);
  }
  Participation(const Participation&) = delete;
  Participation& operator=(const Participation&) = delete;

  /// Runs `step`, in which libcurl changes its state, and during which the thread must not end.
  template <class Step>
  CURLMcode busy(Step step) {
    _isAtRest = false;
    const CURLMcode code = step();
    _isAtRest = true;
    return code;
  }

 private:
  CURLM* const _multi;
  CURL* const _easy;
  bool& _isLost;
  bool _isAtRest = true;
};

}  // namespace

EasyHandle::~EasyHandle() {
  // Deliberately kept: libcurl was in the middle of changing them, and cleaning them up could free
  // twice or wait on what will never come. Only a host's callback that ends its thread gets here.
  if (_isLost) return;
  // The cleanups close the connections and the multi handle's own descriptors: no cancellation may
  // act there, in a destructor, nor leave libcurl half way through them.
  const CancellationHeldOff heldOff;
  curl_easy_cleanup(_easy);
  if (_multi) curl_multi_cleanup(_multi);
}

CURLcode EasyHandle::perform() {
  if (_isLost) return CURLE_FAILED_INIT;
  if (!_multi) _multi = curl_multi_init();
  if (!_multi) throw std::bad_alloc();
  // Taking out a transfer that is looking up a name would otherwise wait for the resolver's thread,
  // for as long as the name server keeps silent. A reset clears it, so it is set for each transfer.
  curl_easy_setopt(_easy, CURLOPT_QUICK_EXIT, 1L);
  const CURLcode result = transferInMulti();
  // A cancellation that came while libcurl was busy acts now that the handle is at rest.
  pthread_testcancel();
  return result;
}

CURLcode EasyHandle::transferInMulti() {
  if (const CURLMcode code = curl_multi_add_handle(_multi, _easy)) return resultOf(code);

  const CancellationOnlyInWaits cancellation;
  Participation participation(_multi, _easy, _isLost);
  for (;;) {
    int running = 0;
    if (const CURLMcode code = participation.busy([&] { return curl_multi_perform(_multi, &running); })) {
      return resultOf(code);
    }
    int queued = 0;
    if (const CURLMsg* message = running ? nullptr : curl_multi_info_read(_multi, &queued);
        message && message->msg == CURLMSG_DONE) {
      return message->data.result;
    }
    if (const CURLMcode code = cancellation.wait(
            [&] { return curl_multi_poll(_multi, nullptr, 0, kLongestWaitMilliseconds, nullptr); })) {
      return resultOf(code);
    }
  }
}

const char* curlVersion() {
  const CancellationHeldOff heldOff;
  return curl_version();
}

HostsCancellation::HostsCancellation() { pthread_setcancelstate(tHostsCancelState, &_libraryState); }

HostsCancellation::~HostsCancellation() { pthread_setcancelstate(_libraryState, nullptr); }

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

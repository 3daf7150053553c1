#pragma once

/// \file
/// What every user of libcurl in the library does in the same way.

#include <curl/curl.h>

#include <optional>
#include <string>

#include "ZVFoundation/Platform/Objects/CHandle.h"
#include "ZVFoundation/Platform/URLLoading/NSURLRequest.h"

namespace zv {

using CURLStringList = CHandle<curl_slist, curl_slist_free_all>;

/// A new handle for the caller to clean up. Starts libcurl when it is the first.
CURL* newEasyHandle();

/// An easy handle that runs its transfers on the calling thread, as `curl_easy_perform` would, and
/// keeps the connections that they leave open for the next one until it is freed.
///
/// The host may end the thread during a transfer. A cancellation acts only while the transfer waits
/// for the network, where libcurl has nothing half done, or as the transfer ends: the transfer is
/// then taken out as if it had failed, its connection is closed, and the handle serves again. The
/// host's own code that a callback runs (inside `HostsCancellation`) may end the thread as the host
/// lets it; that leaves libcurl half way through changing its state, which nothing may touch again:
/// the handle is then lost, later transfers fail with `CURLE_FAILED_INIT`, and freeing this object
/// lets go of the handle and its one connection without cleaning them up.
///
/// A transfer that is taken out while libcurl's resolver looks up a name, because the thread was
/// cancelled or the time-out passed, does not wait for the look-up: the resolver's thread is left to
/// end by itself, and lets go of its memory and its two descriptors once the name server answers or
/// the resolver's own time-out passes.
class EasyHandle {
 public:
  EasyHandle() : _easy(newEasyHandle()) {}
  ~EasyHandle();
  EasyHandle(const EasyHandle&) = delete;
  EasyHandle& operator=(const EasyHandle&) = delete;

  CURL* get() const { return _easy; }
  /// Throws `std::bad_alloc` when there is no memory for the first transfer.
  CURLcode perform();
  bool isLost() const { return _isLost; }

 private:
  CURLcode transferInMulti();

  CURL* const _easy;
  /// Made for the first transfer; holds the open connections in between.
  CURLM* _multi = nullptr;
  bool _isLost = false;
};

/// For a callback of `EasyHandle::perform` that runs the host's code: while this lives, the thread
/// may be cancelled as the host had it before the transfer.
class HostsCancellation {
 public:
  HostsCancellation();
  ~HostsCancellation();
  HostsCancellation(const HostsCancellation&) = delete;
  HostsCancellation& operator=(const HostsCancellation&) = delete;

 private:
  int _libraryState = 0;
};

/// `curl_version()`, during which the thread is not cancelled: the first call starts libcurl's LDAP
/// library, which looks up the machine's own name under a lock that a thread cancelled there would
/// hold for good, and every later call would wait for it. A cancellation acts after it.
const char* curlVersion();

/// What `curl_easy_getinfo` tells; zero or null when it tells nothing.
template <class Value>
Value infoOf(CURL* easy, CURLINFO info) {
  Value value{};
  curl_easy_getinfo(easy, info, &value);
  return value;
}

/// `text` as it may stand in one line of a protocol; nothing when it is nil, is not ASCII, or holds
/// a CR, LF or NUL.
std::optional<std::string> protocolText(const Ref<NSString>& text);

void appendLine(CURLStringList& list, const std::string& line);

/// Adds a line for each header field of `request` that is `protocolText`.
void appendHeaderFields(CURLStringList& list, const NSURLRequest& request);

/// "Cookie: a=1; b=2" from the shared storage, without the cookies that would break the line. Nothing
/// when none is left, when one is not ASCII, or when `request` has such a field of its own.
///
/// A header line, unlike `CURLOPT_COOKIE`, is withheld after a redirect to another server.
std::optional<std::string> cookieLine(const NSURLRequest& request, const Ref<NSURL>& url);

/// Sets the proxy (or none) and the FTP mode that `ProxySettings` names for a scheme.
void applyProxySettings(CURL* easy, const Ref<NSString>& scheme);

/// Follows up to ten redirects in a row.
void followRedirects(CURL* easy);
/// Makes a redirect out of HTTP and HTTPS fail with `CURLE_UNSUPPORTED_PROTOCOL`.
void keepRedirectsInHTTP(CURL* easy);

}  // namespace zv

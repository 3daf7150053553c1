#pragma once

#include <atomic>

#include "ZVFoundation/Platform/URLLoading/NSURLProtocol.h"
#include "ZVFoundation/Source/Network/ZVCURL.h"

namespace zv {

class ZVURLProtocolPrivate;

/// Lets `NSURLConnection` load "sftp", "ftps", "scp", "tftp", "ldap" and "webcal" URLs. It registers
/// itself when the library is loaded.
///
/// The response comes with the first bytes, so an empty body has none; it always says
/// "application/octet-stream", of unknown length. A login is taken from the URL alone. Every failure is
/// of `ZVCURLErrorDomain`, an HTTP failure status too, and the certificate delegate is not asked.
/// The request's time-out limits the whole transfer.
class ZV_EXPORT ZVURLProtocol : public NSURLProtocol {
 public:
  ZVURLProtocol(const Ref<NSURLRequest>& request, Ref<NSCachedURLResponse> cachedResponse,
                Ref<NSURLProtocolClient> client);
  ~ZVURLProtocol() override;

  /// The scheme must be written in lower case.
  static bool canInitWithRequest(const Ref<NSURLRequest>& request);
  /// A copy with an "http" URL for a "webcal" request; any other request itself.
  static Ref<NSURLRequest> canonicalRequestForRequest(const Ref<NSURLRequest>& request);

  /// Runs the whole transfer, and calls the client, on this thread.
  void startLoading() override;
  /// The transfer ends within about a second, and the client hears nothing more.
  void stopLoading() override;

 private:
  const Ref<ZVURLProtocolPrivate> _zvPrivate;
};

/// The transfer of a `ZVURLProtocol`, which owns it.
class ZV_EXPORT ZVURLProtocolPrivate : public ZVCURL {
 public:
  ZVURLProtocolPrivate(const Ref<NSURLRequest>& request, ZVURLProtocol& parent);

  void prepareCURL() override;
  void performCURL() override;

  /// Any thread may call these two.
  void cancel() { _shouldCancel = true; }
  bool doProgressUpdateAndReturnCancelStatus() const { return _shouldCancel; }

  /// Hands one chunk of the body to the client, and gives its length.
  std::size_t writeBytesFromPtr(const void* bytes, std::size_t size, std::size_t numberOfBytes);

 private:
  ZVURLProtocol& _parent;
  std::atomic<bool> _shouldCancel = false;
  Ref<NSURLResponse> _response;
};

/// libcurl's write and progress callbacks; `transfer` is a `ZVURLProtocolPrivate`.
extern "C" {
ZV_EXPORT std::size_t ZVURLProtocolWrite(char* bytes, std::size_t size, std::size_t count, void* transfer);
ZV_EXPORT int ZVURLProtocolProgress(void* transfer, curl_off_t downloadTotal, curl_off_t downloaded,
                                    curl_off_t uploadTotal, curl_off_t uploaded);
}

}  // namespace zv

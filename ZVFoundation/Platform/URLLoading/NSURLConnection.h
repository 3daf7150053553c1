#pragma once

#include "ZVFoundation/Platform/Objects/Weak.h"
#include "ZVFoundation/Platform/URLLoading/NSURLError.h"
#include "ZVFoundation/Platform/URLLoading/NSURLRequest.h"
#include "ZVFoundation/Platform/URLLoading/NSURLResponse.h"

namespace zv {

class NSURLConnection;

/// Hears at most one response, then the data in order, then exactly one of the finish and the failure.
class ZV_EXPORT NSURLConnectionDelegate {
 public:
  virtual void connectionDidReceiveResponse(const Ref<NSURLConnection>& /*connection*/,
                                            const Ref<NSURLResponse>& /*response*/) {}
  virtual void connectionDidReceiveData(const Ref<NSURLConnection>& /*connection*/,
                                        const Ref<NSData>& /*data*/) {}
  virtual void connectionDidFinishLoading(const Ref<NSURLConnection>& /*connection*/) {}
  virtual void connectionDidFailWithError(const Ref<NSURLConnection>& /*connection*/,
                                          const Ref<NSError>& /*error*/) {}

 protected:
  ~NSURLConnectionDelegate() = default;
};

/// Loads a URL in the background.
///
///     auto connection = NSURLConnection::connectionWithRequest(NSURLRequest::requestWithURL(url), this);
///
/// It serves "http", "https", "ftp" and "file" itself, and gives other schemes to the registered
/// `NSURLProtocol` classes. For its own schemes it follows redirects, uses the user's proxies and
/// trusted certificates and the shared cookies, takes a login from the URL, and times out when the
/// server has been silent for the request's interval. An HTTP failure status is a response like any
/// other. Nothing is cached.
class ZV_EXPORT NSURLConnection : public NSObject {
 public:
  /// Starts loading, and returns at once. The delegate, which may be nil, is called on this thread's
  /// run loop in the default mode; while it falls behind, the loading waits. The connection and the
  /// delegate are kept alive until the loading has ended. A nil request raises.
  static Ref<NSURLConnection> connectionWithRequest(const Ref<NSURLRequest>& request,
                                                    const Ref<NSURLConnectionDelegate>& delegate);

  /// Ends the loading; the delegate hears nothing more. From another thread than the delegate's,
  /// one call may still be under way.
  void cancel();

 private:
  class Loading;

  NSURLConnection() = default;

  Weak<Loading> _loading;
};

}  // namespace zv

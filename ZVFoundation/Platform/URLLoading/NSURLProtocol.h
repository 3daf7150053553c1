#pragma once

#include "ZVFoundation/Platform/Objects/NSError.h"
#include "ZVFoundation/Platform/URLLoading/NSURLRequest.h"
#include "ZVFoundation/Platform/URLLoading/NSURLResponse.h"

namespace zv {

class NSURLProtocol;

/// Hears of one loading: at most one response, then the data, then the finish or the failure.
/// The calls may come from any thread, one at a time.
class ZV_EXPORT NSURLProtocolClient {
 public:
  virtual void URLProtocolDidReceiveResponse(const Ref<NSURLProtocol>& protocol,
                                             const Ref<NSURLResponse>& response,
                                             NSURLCacheStoragePolicy cacheStoragePolicy) = 0;
  /// May hold the protocol up until earlier data has been dealt with.
  virtual void URLProtocolDidLoadData(const Ref<NSURLProtocol>& protocol, const Ref<NSData>& data) = 0;
  virtual void URLProtocolDidFinishLoading(const Ref<NSURLProtocol>& protocol) = 0;
  virtual void URLProtocolDidFailWithError(const Ref<NSURLProtocol>& protocol, const Ref<NSError>& error) = 0;

 protected:
  ~NSURLProtocolClient() = default;
};

/// Carries out one loading for an `NSURLConnection`. To serve a further scheme, derive a class with
/// the same constructor and a `static bool canInitWithRequest(const Ref<NSURLRequest>&)`, and register it.
class ZV_EXPORT NSURLProtocol : public NSObject {
 public:
  /// Keeps a copy of the request, and keeps the client alive.
  NSURLProtocol(const Ref<NSURLRequest>& request, Ref<NSCachedURLResponse> cachedResponse,
                Ref<NSURLProtocolClient> client);

  /// For the life of the process. The class registered last is asked first. Any thread may call.
  template <std::derived_from<NSURLProtocol> Protocol>
  static void registerClass() {
    registerFactory(makeIfAble<Protocol>);
  }

  /// A new object of the first registered class that takes the request; nil when none does.
  static Ref<NSURLProtocol> protocolForRequest(const Ref<NSURLRequest>& request,
                                               const Ref<NSURLProtocolClient>& client);

  const Ref<NSURLRequest>& request() const { return _request; }
  const Ref<NSCachedURLResponse>& cachedResponse() const { return _cachedResponse; }
  const Ref<NSURLProtocolClient>& client() const { return _client; }

  /// Called once, on a thread of the loading's own, which it may block and which ends when it returns.
  virtual void startLoading() = 0;
  /// Called on any thread, perhaps before `startLoading` has begun. Must not block.
  virtual void stopLoading() = 0;

 private:
  using Factory = Ref<NSURLProtocol> (*)(const Ref<NSURLRequest>&, const Ref<NSURLProtocolClient>&);
  struct Registry;

  template <class Protocol>
  static Ref<NSURLProtocol> makeIfAble(const Ref<NSURLRequest>& request,
                                       const Ref<NSURLProtocolClient>& client) {
    return Protocol::canInitWithRequest(request) ? make<Protocol>(request, nullptr, client) : nullptr;
  }

  static void registerFactory(Factory factory);

  const Ref<NSURLRequest> _request;
  const Ref<NSCachedURLResponse> _cachedResponse;
  const Ref<NSURLProtocolClient> _client;
};

}  // namespace zv

#include "ZVFoundation/Platform/URLLoading/NSURLProtocol.h"

#include <mutex>
#include <vector>

#include "ZVFoundation/Platform/Objects/Immortal.h"

namespace zv {

struct NSURLProtocol::Registry {
  static Registry& shared() {
    static Immortal<Registry> registry;
    return *registry;
  }

  std::vector<Factory> snapshot() {
    const std::lock_guard lock(mutex);
    return factories;
  }

  std::mutex mutex;
  std::vector<Factory> factories;
};

NSURLProtocol::NSURLProtocol(const Ref<NSURLRequest>& request, Ref<NSCachedURLResponse> cachedResponse,
                             Ref<NSURLProtocolClient> client)
    : _request(request->copy()), _cachedResponse(std::move(cachedResponse)), _client(std::move(client)) {}

void NSURLProtocol::registerFactory(Factory factory) {
  Registry& registry = Registry::shared();
  const std::lock_guard lock(registry.mutex);
  registry.factories.insert(registry.factories.begin(), factory);
}

Ref<NSURLProtocol> NSURLProtocol::protocolForRequest(const Ref<NSURLRequest>& request,
                                                     const Ref<NSURLProtocolClient>& client) {
  for (const Factory factory : Registry::shared().snapshot()) {
    if (auto protocol = factory(request, client)) return protocol;
  }
  return nullptr;
}

}  // namespace zv

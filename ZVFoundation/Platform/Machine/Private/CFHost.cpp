/*
 * Resolves a host name with GIO's resolver and hands the addresses to the callback of a CFHost.
 * The lookup is started on the main thread, whichever thread asked for it, and the result is
 * queued there once more before the callback runs. The steps in between hold the host only weakly,
 * so a result that comes after its release is dropped.
 */
#include "ZVFoundation/Platform/Machine/Private/CFHost.h"

#include <gio/gio.h>

#include "ZVFoundation/Platform/Objects/CHandle.h"
#include "ZVFoundation/Platform/Objects/Weak.h"
#include "ZVFoundation/Platform/Scheduling/NSThread.h"
#include "ZVFoundation/Platform/Scheduling/Private/ThreadDefaultContext.h"

namespace zv {
namespace {

std::vector<sockaddr_storage> socketAddresses(const GList* found) {
  std::vector<sockaddr_storage> addresses;
  for (; found; found = found->next) {
    const CHandle<GSocketAddress, g_object_unref> address(
        g_inet_socket_address_new(static_cast<GInetAddress*>(found->data), 0));
    sockaddr_storage native{};
    if (g_socket_address_to_native(address.get(), &native, sizeof native, nullptr)) {
      addresses.push_back(native);
    }
  }
  return addresses;
}

/// Goes through the run loop, so that an exception of the callback never crosses GIO.
void deliver(const Weak<CFHost>& weakHost, std::vector<sockaddr_storage> addresses) {
  performOnMainThread([weakHost, addresses = std::move(addresses)] {
    if (const auto host = weakHost.lock()) host->callback()(host, addresses);
  });
}

void lookUpDidFinish(GObject* resolver, GAsyncResult* result, gpointer context) {
  const std::unique_ptr<Weak<CFHost>> host(static_cast<Weak<CFHost>*>(context));
  // A failed lookup gives a null list, which becomes an empty vector, so the callback still hears
  // of it.
  const CHandle<GList, g_resolver_free_addresses> found(
      g_resolver_lookup_by_name_finish(G_RESOLVER(resolver), result, nullptr));
  deliver(*host, socketAddresses(found.get()));
}

void lookUp(const std::string& name, const Weak<CFHost>& host) {
  // c_str() would end at an embedded null byte and a shorter name would be looked up.
  if (name.empty() || name.find('\0') != std::string::npos) return deliver(host, {});
  // GIO delivers the result in the context that is the thread's default when the lookup starts.
  const ThreadDefaultContext scope(g_main_context_default());
  const CHandle<GResolver, g_object_unref> resolver(g_resolver_get_default());
  g_resolver_lookup_by_name_async(resolver.get(), name.c_str(), nullptr, lookUpDidFinish,
                                  new Weak<CFHost>(host));
}

}  // namespace

Ref<CFHost> CFHostStartInfoResolution(const Ref<NSString>& name, CFHost::Callback callback) {
  auto host = make<CFHost>(std::move(callback));
  performOnMainThread([name = name->UTF8String(), weakHost = Weak<CFHost>(host)] { lookUp(name, weakHost); });
  return host;
}

}  // namespace zv

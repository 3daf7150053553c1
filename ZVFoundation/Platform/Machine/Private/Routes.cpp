/*
 * Tells whether the kernel has a route to an address or a host name, judged by whether a datagram
 * socket can be connected. An address is probed on each call. A name goes first to a cache that
 * all threads share, then to the proxy settings, and only then to the resolver, whose first
 * address with a route is remembered. The cache's lock is held during a probe but not during a
 * name lookup, so a slow lookup does not hold up other threads.
 */
#include "ZVFoundation/Platform/Machine/Private/Routes.h"

#include <netdb.h>
#include <netinet/in.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>

#include "ZVFoundation/Platform/Files/FileDescriptor.h"
#include "ZVFoundation/Platform/Machine/Clock.h"
#include "ZVFoundation/Platform/Objects/CHandle.h"
#include "ZVFoundation/Platform/Objects/Immortal.h"
#include "ZVFoundation/Platform/URLLoading/ProxySettings.h"

namespace zv {
namespace {

constexpr NSTimeInterval kAddressLifetime = 60;
/// A burst of requests asks the kernel once.
constexpr NSTimeInterval kRouteLifetime = 1;
constexpr in_port_t kDiscardPort = 9;

union SocketAddress {
  sockaddr any;
  sockaddr_in v4;
  sockaddr_in6 v6;
};

/// A copy with a port that can be connected to; of no family unless `address` is IPv4 or IPv6.
SocketAddress probeAddress(const sockaddr* address) {
  SocketAddress probe{.v6 = {}};
  if (address && address->sa_family == AF_INET) {
    std::memcpy(&probe.v4, address, sizeof probe.v4);
    probe.v4.sin_port = htons(kDiscardPort);
  } else if (address && address->sa_family == AF_INET6) {
    std::memcpy(&probe.v6, address, sizeof probe.v6);
    probe.v6.sin6_port = htons(kDiscardPort);
  }
  return probe;
}

/// Connecting a datagram socket sends nothing: it only makes the kernel choose a route.
std::optional<SCNetworkReachabilityFlags> askForRoute(const SocketAddress& address) {
  const FileDescriptor probe(socket(address.any.sa_family, SOCK_DGRAM | SOCK_CLOEXEC, 0));
  // An unsupported family, which includes the empty one from probeAddress, is a definite answer of
  // no route. Other failures, such as having no descriptors left, leave the question open.
  if (!probe && errno != EAFNOSUPPORT) return std::nullopt;
  const bool isRouted = probe && connect(probe.get(), &address.any, sizeof address) == 0;
  return isRouted ? kSCNetworkReachabilityFlagsReachable : 0;
}

bool hasRoute(const SocketAddress& address) { return isReachableAtOnce(askForRoute(address).value_or(0)); }

std::optional<SocketAddress> resolveToRoutedAddress(const std::string& name) {
  addrinfo hints{};
  // With no socket type set, getaddrinfo would list an address once for each type, and it would be
  // probed as often.
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* first = nullptr;
  if (getaddrinfo(name.c_str(), nullptr, &hints, &first) != 0) return std::nullopt;

  const CHandle<addrinfo, freeaddrinfo> owner(first);
  for (const addrinfo* entry = first; entry; entry = entry->ai_next) {
    if (const auto address = probeAddress(entry->ai_addr); hasRoute(address)) return address;
  }
  return std::nullopt;
}

/// The names that were reachable a moment ago. A failure is never remembered.
class ReachableNames {
 public:
  bool isStillReachable(const std::string& name, NSTimeInterval now) {
    const std::lock_guard lock(_mutex);
    const auto found = _entries.find(name);
    // For a name resolved at 100 and last probed at 130, a call at 130.5 is answered from the
    // entry, one at 140 probes again, and one at 160 needs a new lookup.
    if (found == _entries.end() || now >= found->second.resolved + kAddressLifetime) return false;

    Entry& entry = found->second;
    if (now < entry.routed + kRouteLifetime) return true;
    // The entry stays, so if the route comes back within its lifetime no new lookup is needed.
    if (!hasRoute(entry.address)) return false;
    entry.routed = now;
    return true;
  }

  void add(const std::string& name, const SocketAddress& address, NSTimeInterval now) {
    const std::lock_guard lock(_mutex);
    std::erase_if(_entries,
                  [&](const auto& entry) { return now >= entry.second.resolved + kAddressLifetime; });
    _entries[name] = {address, now, now};
  }

 private:
  struct Entry {
    SocketAddress address;
    NSTimeInterval resolved;
    NSTimeInterval routed;
  };

  std::mutex _mutex;
  std::map<std::string, Entry> _entries;
};

bool isNameReachable(const std::string& name) {
  if (name.empty() || name.find('\0') != std::string::npos) return false;

  static Immortal<ReachableNames> known;
  const NSTimeInterval now = Clock::current()->uptime();
  if (known->isStillReachable(name, now) || ProxySettings::hasAnyProxy()) return true;

  const auto address = resolveToRoutedAddress(name);
  // The time was taken before the lookup, so a slow lookup uses up part of the entry's lifetime.
  if (address) known->add(name, *address, now);
  return address.has_value();
}

}  // namespace

std::optional<SCNetworkReachabilityFlags> reachabilityOfAddress(const sockaddr* address) {
  return askForRoute(probeAddress(address));
}

SCNetworkReachabilityFlags reachabilityOfName(const Ref<NSString>& host) {
  return host && isNameReachable(host->UTF8String()) ? kSCNetworkReachabilityFlagsReachable : 0;
}

}  // namespace zv

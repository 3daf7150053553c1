#pragma once

#include <sys/socket.h>

#include <optional>

#include "ZVFoundation/Platform/Values/NSString.h"

namespace zv {

/// \file
/// Whether packets for a host would leave this machine, by the kernel's routes. Nothing is sent to
/// the host, so it may still be down. Any thread may call these.

using SCNetworkReachabilityFlags = std::uint32_t;
inline constexpr SCNetworkReachabilityFlags kSCNetworkReachabilityFlagsReachable = 2;
/// A connection would have to be set up first. The kernel's routes never say so.
inline constexpr SCNetworkReachabilityFlags kSCNetworkReachabilityFlagsConnectionRequired = 4;

/// True for flags that promise a route right now.
constexpr bool isReachableAtOnce(SCNetworkReachabilityFlags flags) {
  return (flags & (kSCNetworkReachabilityFlagsReachable | kSCNetworkReachabilityFlagsConnectionRequired)) ==
         kSCNetworkReachabilityFlagsReachable;
}

/// For an IPv4 or IPv6 socket address, whose port does not matter. Never blocks, and always asks
/// the kernel anew; gives nothing when it cannot, as when the process has run out of descriptors.
std::optional<SCNetworkReachabilityFlags> reachabilityOfAddress(const sockaddr* address);

/// Reachable when a proxy is set, or the name resolves to an address with a route; never for a nil
/// or empty name. May block to look the name up, but does so only once a minute while the host stays
/// reachable.
SCNetworkReachabilityFlags reachabilityOfName(const Ref<NSString>& host);

}  // namespace zv

#pragma once

#include <sys/socket.h>

#include <functional>
#include <optional>

#include "ZVFoundation/Platform/Objects/NSObject.h"

namespace zv {

using SCNetworkReachabilityFlags = std::uint32_t;
inline constexpr SCNetworkReachabilityFlags kSCNetworkReachabilityFlagsReachable = 2;
/// The way leads through a connection that has to be set up first. The kernel knows no such routes.
inline constexpr SCNetworkReachabilityFlags kSCNetworkReachabilityFlagsConnectionRequired = 4;

/// Whether the kernel's routes lead to one remote address. No packet is ever sent to find out.
class ZV_EXPORT SCNetworkReachability : public NSObject {
 public:
  using Callback = std::function<void(const Ref<SCNetworkReachability>& reachability)>;

  explicit SCNetworkReachability(const sockaddr_storage& address);
  ~SCNetworkReachability() override;

  /// The present state; nothing when the kernel cannot be asked. Any thread may call.
  std::optional<SCNetworkReachabilityFlags> flags() const;

  /// From now until the object is released, calls back on the main run loop whenever the flags have
  /// changed. For the main thread, once.
  void scheduleWithMainRunLoop(Callback callback);

 private:
  class Schedule;

  void reportChange();

  const sockaddr_storage _address;
  Callback _callback;
  std::optional<SCNetworkReachabilityFlags> _reportedFlags;
  Ref<Schedule> _schedule;
};

}  // namespace zv

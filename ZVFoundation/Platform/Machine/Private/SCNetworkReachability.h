#pragma once

#include <sys/socket.h>

#include <functional>
#include <optional>

#include "ZVFoundation/Platform/Machine/Private/Routes.h"

namespace zv {

/// Whether the kernel's routes lead to one remote address. No packet is ever sent to find out.
class SCNetworkReachability : public NSObject {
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

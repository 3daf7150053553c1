#include "ZVFoundation/Platform/Machine/Private/SCNetworkReachability.h"

#include <vector>

#include "ZVFoundation/Platform/Machine/Private/NetworkWatch.h"
#include "ZVFoundation/Platform/Objects/Immortal.h"
#include "ZVFoundation/Platform/Objects/Weak.h"
#include "ZVFoundation/Platform/Scheduling/NSThread.h"

namespace zv {

/// The one watch that all scheduled objects share. It ends with the last of them. Main thread only.
class SCNetworkReachability::Schedule : public NSObject {
 public:
  static Ref<Schedule> join(const Ref<SCNetworkReachability>& member) {
    static Immortal<Weak<Schedule>> current;
    auto schedule = current->lock();
    if (!schedule) *current = schedule = make<Schedule>();
    schedule->add(member);
    return schedule;
  }

 private:
  void add(const Ref<SCNetworkReachability>& member) {
    if (_members.size() == _members.capacity()) forgetReleasedMembers();
    _members.emplace_back(member);
    if (!_watch) {
      _watch = NetworkWatch::watch(NetworkWatch::Subject::routing, [self = Weak<Schedule>(this)] {
        if (const auto schedule = self.lock()) schedule->routingDidChange();
      });
    }
  }

  void forgetReleasedMembers() {
    std::erase_if(_members, [](const auto& member) { return !member.lock(); });
  }

  /// Each member gets a call of its own, so one that raises keeps the news from no other.
  void routingDidChange() {
    for (const auto& member : _members) {
      performOnMainThread([member] {
        if (const auto reachability = member.lock()) reachability->reportChange();
      });
    }
  }

  std::vector<Weak<SCNetworkReachability>> _members;
  Ref<NetworkWatch> _watch;
};

SCNetworkReachability::SCNetworkReachability(const sockaddr_storage& address) : _address(address) {}

SCNetworkReachability::~SCNetworkReachability() = default;

std::optional<SCNetworkReachabilityFlags> SCNetworkReachability::flags() const {
  return reachabilityOfAddress(reinterpret_cast<const sockaddr*>(&_address));
}

void SCNetworkReachability::scheduleWithMainRunLoop(Callback callback) {
  _callback = std::move(callback);
  _schedule = Schedule::join(this);
  _reportedFlags = flags();
}

void SCNetworkReachability::reportChange() {
  const auto present = flags();
  if (!present || present == _reportedFlags) return;
  _reportedFlags = present;
  _callback(this);
}

}  // namespace zv

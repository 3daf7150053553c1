#pragma once

#include <sys/socket.h>

#include <functional>
#include <vector>

#include "ZVFoundation/Platform/Objects/Immortal.h"
#include "ZVFoundation/Platform/Scheduling/NSLock.h"
#include "ZVFoundation/Platform/Scheduling/NSNotificationCenter.h"

namespace zv {

class CFHost;
class NetworkWatch;
class SCNetworkReachability;

/// The protocol of a reachability observer. Calls arrive on the main run loop, one for each watched
/// address of the host that has news, so the same state may be told more than once.
class ZV_EXPORT ZVHostReachabilityObserver {
 public:
  virtual void hostReachabilityMonitorHostDidBecomeReachable(const Ref<NSString>& hostName) = 0;
  virtual void hostReachabilityMonitorHostDidBecomeUnreachable(const Ref<NSString>& hostName) = 0;

 protected:
  ~ZVHostReachabilityObserver() = default;
};

/// Tells observers when a named host becomes reachable or unreachable. A host is reachable when a
/// route leads to one of its addresses; whether it would answer is not tried.
///
/// Any thread may call, but the main run loop must run. After the system has slept, the monitor
/// posts "ZVHostReachabilityMonitorSystemDidWakeNotification" and resolves its hosts afresh. The
/// default "ZVHostReachabilityMonitorDebug" makes it log what it does.
class ZV_EXPORT ZVHostReachabilityMonitor : public NSObject {
 public:
  using Observer = Ref<ZVHostReachabilityObserver>;

  static ZVHostReachabilityMonitor& monitor();
  ~ZVHostReachabilityMonitor() override;

  /// Returns at once. The observer hears the present state when the name has resolved, and every
  /// change after that; it is kept alive until it is removed. A name that does not resolve is told
  /// nothing, and is tried again whenever the machine's IPv4 configuration changes. Does nothing for
  /// a pair that is observing already. Nil fails an assertion.
  void addObserver(const Observer& observer, const Ref<NSString>& hostName);

  /// False until the first resolution of the pair has ended, with or without an address.
  bool observerIsObservingHostWithName(const Observer& observer, const Ref<NSString>& hostName) const;

  /// A nil `hostName` stands for all the observer's hosts. Once this has returned the observer is
  /// not called for them again: it waits for a call that is under way on another thread. An
  /// observer may remove itself from inside a call.
  void removeObserver(const Observer& observer, const Ref<NSString>& hostName);

  /// Registers every pair that has an address afresh, once.
  void systemDidWake(const Ref<NSNotification>& notification);

 private:
  friend class Immortal<ZVHostReachabilityMonitor>;

  struct Pair {
    Ref<NSString> hostName;
    Observer observer;

    /// A nil `name` matches every host.
    bool matches(const Observer& other, const Ref<NSString>& name) const;
    /// The looser rule of the unconfigured hosts, where an equal observer counts as the same.
    bool matchesByValue(const Observer& other, const Ref<NSString>& name) const;
  };

  struct Entry;
  struct Resolution;

  ZVHostReachabilityMonitor();

  void scheduleReachabilityMonitoringForHostWithName(const Pair& pair);
  void resolve(const Pair& pair, std::function<void(const std::vector<sockaddr_storage>&)> then);
  void hostDidResolve(const Pair& pair, const std::vector<sockaddr_storage>& addresses);
  void addReachabilityRef(const Ref<SCNetworkReachability>& reachability, const Pair& pair);
  void reportFirstState(const Ref<SCNetworkReachability>& reachability, const Pair& pair);
  void reachabilityChanged(const Ref<SCNetworkReachability>& reachability);
  bool hasEntry(const Pair& pair) const;
  bool isReachable(const Ref<NSString>& hostName) const;

  bool isUnconfigured(const Pair& pair) const;
  void addUnconfiguredHostWithName(const Pair& pair);
  void removeUnconfiguredHostWithName(const Pair& pair);
  void queryUnconfiguredHosts();
  void startMonitoringIPChanges();
  void stopMonitoringIPChanges();
  void localIPsChanged();

  /// Guards all below, and is held while an observer is called.
  mutable NSRecursiveLock _hostsAndObserversLock;
  std::vector<Entry> _entries;
  std::vector<Resolution> _resolutions;
  /// The pairs whose names gave no address.
  std::vector<Pair> _unconfiguredHostsAndObservers;
  Ref<NetworkWatch> _ipChangesRunLoopSourceRef;
};

}  // namespace zv

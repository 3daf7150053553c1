/*
 * Tells observers whether the hosts they name can be reached. Adding a pair of observer and host
 * starts an address look-up; the addresses found become watched entries, whose changes arrive on
 * the main run loop and lead to a call to the observer. A look-up without addresses puts the pair
 * on a waiting list, which is tried again after the local IP configuration changes. Waking from
 * sleep discards the entries and looks their hosts up anew. One lock guards all three lists and
 * must be recursive, since methods that hold it call others that take it.
 */
#include "ZVFoundation/Source/Network/ZVHostReachabilityMonitor.h"

#include <algorithm>

#include "ZVFoundation/Platform/Files/NSUserDefaults.h"
#include "ZVFoundation/Platform/Machine/Private/CFHost.h"
#include "ZVFoundation/Platform/Machine/Private/NetworkWatch.h"
#include "ZVFoundation/Platform/Machine/Private/SCNetworkReachability.h"
#include "ZVFoundation/Platform/Machine/Private/SystemPower.h"
#include "ZVFoundation/Platform/Objects/NSException.h"
#include "ZVFoundation/Platform/Objects/NSLog.h"
#include "ZVFoundation/Platform/Scheduling/NSRunLoop.h"

namespace zv {
namespace {

constexpr const char* kSystemDidWakeNotification = "ZVHostReachabilityMonitorSystemDidWakeNotification";
constexpr const char* kDebugKey = "ZVHostReachabilityMonitorDebug";

/// A new address comes before the name servers that go with it.
constexpr NSTimeInterval kRetryDelay = 1.0;

template <class... Arguments>
void debugLog(const char* format, const Arguments&... arguments) {
  // Checked before formatting, so a disabled log builds no string. The key is read on each call,
  // so logging can be switched while the program runs.
  if (!NSUserDefaults::standardUserDefaults().boolForKey(kDebugKey)) return;
  NSLog("ZVHostReachabilityMonitor: %@", NSString::stringWithFormat(format, arguments...));
}

void ZVPowerServiceInterestCallBack(std::uint32_t message) {
  if (message != kIOMessageSystemHasPoweredOn) return;
  NSNotificationCenter::defaultCenter().postNotificationName(kSystemDidWakeNotification);
}

/// The first address of each run of one family.
std::vector<sockaddr_storage> addressesToWatch(std::vector<sockaddr_storage> addresses) {
  // Other families go first, so that they cannot split a run. IPv4, IPv4, IPv6 then leaves one
  // address of each family, while IPv4, IPv6, IPv4 leaves three.
  std::erase_if(addresses, [](const auto& address) {
    return address.ss_family != AF_INET && address.ss_family != AF_INET6;
  });
  const auto repeats = std::ranges::unique(addresses, {}, &sockaddr_storage::ss_family);
  addresses.erase(repeats.begin(), repeats.end());
  return addresses;
}

}  // namespace

/// One watched address of a pair.
struct ZVHostReachabilityMonitor::Entry : Pair {
  Ref<SCNetworkReachability> reachability;
};

/// A look-up that is still running.
struct ZVHostReachabilityMonitor::Resolution : Pair {
  Ref<CFHost> host;
};

// A nil name matches every host of the observer, which is how removeObserver can withdraw them all
// at once.
bool ZVHostReachabilityMonitor::Pair::matches(const Observer& other, const Ref<NSString>& name) const {
  return observer == other && (!name || hostName->isEqualToString(name));
}

bool ZVHostReachabilityMonitor::Pair::matchesByValue(const Observer& other, const Ref<NSString>& name) const {
  return equalObjects(observer, other) && (!name || hostName->isEqualToString(name));
}

ZVHostReachabilityMonitor& ZVHostReachabilityMonitor::monitor() {
  static Immortal<ZVHostReachabilityMonitor> monitor;
  return *monitor;
}

ZVHostReachabilityMonitor::ZVHostReachabilityMonitor() {
  if (!IORegisterForSystemPower(ZVPowerServiceInterestCallBack)) return;
  NSNotificationCenter::defaultCenter().addObserver(
      this, ZV_SELECTOR(ZVHostReachabilityMonitor, systemDidWake), kSystemDidWakeNotification);
}

// Defined here because destroying the containers needs Entry and Resolution to be complete types.
ZVHostReachabilityMonitor::~ZVHostReachabilityMonitor() = default;

void ZVHostReachabilityMonitor::addObserver(const Observer& observer, const Ref<NSString>& hostName) {
  NSParameterAssert(observer, "observer");
  NSParameterAssert(hostName, "hostName");
  const std::lock_guard lock(_hostsAndObserversLock);
  if (observerIsObservingHostWithName(observer, hostName)) return;
  scheduleReachabilityMonitoringForHostWithName({hostName->copy(), observer});
}

bool ZVHostReachabilityMonitor::observerIsObservingHostWithName(const Observer& observer,
                                                                const Ref<NSString>& hostName) const {
  if (!observer || !hostName) return false;
  const Pair pair{hostName, observer};
  const std::lock_guard lock(_hostsAndObserversLock);
  // A pair whose first look-up is still running is in neither list and gives false.
  return hasEntry(pair) || isUnconfigured(pair);
}

void ZVHostReachabilityMonitor::removeObserver(const Observer& observer, const Ref<NSString>& hostName) {
  if (!observer) return;
  const std::lock_guard lock(_hostsAndObserversLock);
  const auto isWithdrawn = [&](const Pair& pair) { return pair.matches(observer, hostName); };
  for (auto count = std::erase_if(_entries, isWithdrawn); count > 0; --count) {
    debugLog("Unscheduling reachability monitoring for host %@ by request.", hostName);
  }
  // A look-up that completes later no longer finds its record and calls nothing, so it cannot
  // bring a withdrawn pair back.
  std::erase_if(_resolutions, isWithdrawn);
  std::erase_if(_unconfiguredHostsAndObservers,
                [&](const Pair& pair) { return pair.matchesByValue(observer, hostName); });
  if (_unconfiguredHostsAndObservers.empty()) stopMonitoringIPChanges();
}

void ZVHostReachabilityMonitor::systemDidWake(const Ref<NSNotification>&) {
  const std::lock_guard lock(_hostsAndObserversLock);
  debugLog(
      "We just woke up after sleep. Un-scheduling and re-scheduling everything just in case something "
      "changed while we were out.");
  // Emptied first, because addObserver returns early for a pair that still has an entry. Pairs on
  // the waiting list are left as they are.
  const auto entries = std::exchange(_entries, {});
  for (auto entry = entries.begin(); entry != entries.end(); ++entry) {
    const auto isSamePair = [&](const Pair& pair) { return pair.matches(entry->observer, entry->hostName); };
    // A host with an IPv4 and an IPv6 entry appears twice here. Only its first entry starts a
    // look-up, since addObserver would not notice one already running.
    if (std::none_of(entries.begin(), entry, isSamePair)) addObserver(entry->observer, entry->hostName);
  }
}

void ZVHostReachabilityMonitor::scheduleReachabilityMonitoringForHostWithName(const Pair& pair) {
  debugLog("Scheduling reachability monitoring for host %@. Wish us luck.", pair.hostName);
  resolve(pair, [this, pair](const auto& addresses) { hostDidResolve(pair, addresses); });
}

/// Calls `then` under the lock, unless the pair has been removed meanwhile.
void ZVHostReachabilityMonitor::resolve(const Pair& pair,
                                        std::function<void(const std::vector<sockaddr_storage>&)> then) {
  auto ZVHostClientCallBack = [this, then = std::move(then)](const Ref<CFHost>& host, const auto& addresses) {
    const std::lock_guard lock(_hostsAndObserversLock);
    // Serves as the check that the pair is still wanted. The record is erased before the
    // continuation runs, since that may start another look-up for the pair.
    if (std::erase_if(_resolutions, [&](const Resolution& each) { return each.host == host; })) {
      then(addresses);
    }
  };
  // Callers hold the lock, so a callback on another thread waits until the look-up has been
  // recorded here.
  _resolutions.push_back({pair, CFHostStartInfoResolution(pair.hostName, std::move(ZVHostClientCallBack))});
}

void ZVHostReachabilityMonitor::hostDidResolve(const Pair& pair,
                                               const std::vector<sockaddr_storage>& addresses) {
  debugLog("CFHost has news for us about addresses for the host %@. Let's see if we can reach that host...",
           pair.hostName);
  if (addresses.empty()) {
    // A pair that another resolution has registered must not wait here: a wake would pass it over.
    if (!hasEntry(pair)) addUnconfiguredHostWithName(pair);
    return;
  }

  // All addresses are recorded before any is reported, so a host is not called unreachable for its
  // first address alone, and an observer that removes itself leaves nothing behind.
  std::vector<Ref<SCNetworkReachability>> reachabilities;
  for (const auto& address : addressesToWatch(addresses)) {
    addReachabilityRef(reachabilities.emplace_back(make<SCNetworkReachability>(address)), pair);
  }
  for (const auto& reachability : reachabilities) {
    // Asked again for each address, because the previous report may have led the observer to
    // withdraw.
    if (hasEntry(pair)) reportFirstState(reachability, pair);
  }
}

void ZVHostReachabilityMonitor::addReachabilityRef(const Ref<SCNetworkReachability>& reachability,
                                                   const Pair& pair) {
  reachability->scheduleWithMainRunLoop([this](const auto& changed) { reachabilityChanged(changed); });
  _entries.push_back({pair, reachability});
  removeUnconfiguredHostWithName(pair);
}

void ZVHostReachabilityMonitor::reportFirstState(const Ref<SCNetworkReachability>& reachability,
                                                 const Pair& pair) {
  // A known state is reported straight away, even one with no flag set; only an empty optional
  // goes on to the look-up below.
  if (reachability->flags()) return reachabilityChanged(reachability);
  debugLog(
      "SystemConfiguration could not get the status for host %@ for some reason. We are monitoring the "
      "situation and will see if this changes later.",
      pair.hostName);
  // Uses the end of another look-up as the moment to ask again, whatever addresses it brings. It
  // is recorded under the same pair, so withdrawing the pair drops this report too.
  resolve(pair, [this, reachability, hostName = pair.hostName](const auto&) {
    debugLog(
        "CFHost has news for us about reachability for the host %@. Let's see if we can reach that host...",
        hostName);
    reachabilityChanged(reachability);
  });
}

void ZVHostReachabilityMonitor::reachabilityChanged(const Ref<SCNetworkReachability>& reachability) {
  const std::lock_guard lock(_hostsAndObserversLock);
  const auto entry = std::ranges::find(_entries, reachability, &Entry::reachability);
  // A change may still arrive for an entry that was withdrawn or discarded at a wake; it is
  // ignored.
  if (entry == _entries.end()) return;

  // Copies, since the observer may remove the entry.
  const auto [hostName, observer] = static_cast<const Pair&>(*entry);
  // Judged by host, not by this entry: if IPv4 is lost while IPv6 still works, the observer hears
  // that the host is reachable. The last answer is not stored, so the same one can be told twice
  // in a row.
  if (isReachable(hostName)) {
    debugLog("SystemConfiguration says that host %@ is now reachable. Yay! Informing the observer...",
             hostName);
    // Called with the lock held: the observer may use the monitor on this thread, while other
    // threads wait until it returns.
    observer->hostReachabilityMonitorHostDidBecomeReachable(hostName);
  } else {
    debugLog("SystemConfiguration says that host %@ is now unreachable. Oh no! Informing the observer...",
             hostName);
    observer->hostReachabilityMonitorHostDidBecomeUnreachable(hostName);
  }
}

bool ZVHostReachabilityMonitor::hasEntry(const Pair& pair) const {
  return std::ranges::any_of(_entries,
                             [&](const Entry& entry) { return entry.matches(pair.observer, pair.hostName); });
}

/// Every entry of the host counts, whoever registered it.
bool ZVHostReachabilityMonitor::isReachable(const Ref<NSString>& hostName) const {
  return std::ranges::any_of(_entries, [&](const Entry& entry) {
    return entry.hostName->isEqualToString(hostName) &&
           isReachableAtOnce(entry.reachability->flags().value_or(0));
  });
}

bool ZVHostReachabilityMonitor::isUnconfigured(const Pair& pair) const {
  return std::ranges::any_of(_unconfiguredHostsAndObservers, [&](const Pair& each) {
    return each.matchesByValue(pair.observer, pair.hostName);
  });
}

void ZVHostReachabilityMonitor::addUnconfiguredHostWithName(const Pair& pair) {
  debugLog(
      "Host %@ is unconfigured, meaning we failed to look up its IP address. We'll check to see if we can "
      "access it again once the computer IP address changes.",
      pair.hostName);
  // A retry that fails finds its pair still listed, so it is not added twice.
  if (!isUnconfigured(pair)) _unconfiguredHostsAndObservers.push_back(pair);
  startMonitoringIPChanges();
}

void ZVHostReachabilityMonitor::removeUnconfiguredHostWithName(const Pair& pair) {
  const auto isSamePair = [&](const Pair& each) { return each.matchesByValue(pair.observer, pair.hostName); };
  if (std::erase_if(_unconfiguredHostsAndObservers, isSamePair) == 0) return;
  debugLog("Hooray! Host %@ is no longer unconfigured.", pair.hostName);
  if (_unconfiguredHostsAndObservers.empty()) stopMonitoringIPChanges();
}

void ZVHostReachabilityMonitor::queryUnconfiguredHosts() {
  const std::lock_guard lock(_hostsAndObserversLock);
  // Pairs stay on the list while they are looked up and leave it when addReachabilityRef gives
  // them an entry, so they count as observed meanwhile.
  for (const auto& pair : _unconfiguredHostsAndObservers) scheduleReachabilityMonitoringForHostWithName(pair);
}

void ZVHostReachabilityMonitor::startMonitoringIPChanges() {
  if (_ipChangesRunLoopSourceRef) return;
  // If the watch cannot be set up the member stays null, and the next look-up that fails tries
  // again.
  _ipChangesRunLoopSourceRef =
      NetworkWatch::watch(NetworkWatch::Subject::ipv4Configuration, [this] { localIPsChanged(); });
  if (_ipChangesRunLoopSourceRef) debugLog("Started listening for IP address changes.");
}

void ZVHostReachabilityMonitor::stopMonitoringIPChanges() {
  if (std::exchange(_ipChangesRunLoopSourceRef, nullptr)) {
    debugLog("Stopped listening for IP address changes.");
  }
}

void ZVHostReachabilityMonitor::localIPsChanged() {
  debugLog("Local IP address(es) changed. Now querying unconfigured hosts for reachability...");
  // Each change adds a timer of its own. If the waiting list has emptied before it fires, the
  // query finds nothing to do.
  NSRunLoop::mainRunLoop()->addTimer(
      NSTimer::timerWithTimeInterval(kRetryDelay, [this] { queryUnconfiguredHosts(); }));
}

}  // namespace zv

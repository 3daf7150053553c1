/*
 * Changes the links, addresses, routes and host names of a test network and compares the calls
 * that observers of the one shared reachability monitor get. Each test starts with enterNetwork
 * and returns at once when that gives false. listenerOf registers a Listener, the test then alters
 * the network, and take waits on the main thread for the calls that follow. Registration finishes
 * some time after addObserver returns, so a test that depends on it first waits with
 * becomesObserving or for the first news. An entry such as "+near" is a sign followed by the host
 * name.
 */
#include <arpa/inet.h>
#include <sys/resource.h>
#include <sys/socket.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "Tests/Support/NetworkNamespace.h"
#include "Tests/Support/PrivateBus.h"
#include "Tests/Support/Testing.h"
#include "ZVFoundation/Platform/Files/FileDescriptor.h"
#include "ZVFoundation/Platform/Files/NSUserDefaults.h"
#include "ZVFoundation/Platform/Scheduling/NSThread.h"
#include "ZVFoundation/Source/Network/ZVHostReachabilityMonitor.h"

namespace zv {
namespace {

using News = std::vector<std::string>;
using test::configureNetwork;
using test::runUntil;

/// Notes "+name" for reachable and "-name" for unreachable.
class Listener : public NSObject, public ZVHostReachabilityObserver {
 public:
  void hostReachabilityMonitorHostDidBecomeReachable(const Ref<NSString>& name) override { note("+", name); }
  void hostReachabilityMonitorHostDidBecomeUnreachable(const Ref<NSString>& name) override {
    note("-", name);
  }

  /// Waits for `count` calls, and gives all that have come since the last time.
  News take(std::size_t count) {
    // Waits for at least `count` calls; the pending ones are then run too, so a call too many
    // shows up in the result. With take(0) the wait is over at once, which makes it a check that
    // nothing has come.
    EXPECT_TRUE(runUntil([&] { return _news.size() >= count; }));
    test::runPendingCalls();
    // Emptying the list here means that the next take sees later calls only.
    return std::exchange(_news, {});
  }

  // Runs after each call has been noted, on the main thread; empty unless a test sets it.
  std::function<void(const Ref<NSString>&)> afterCall;

 private:
  void note(const char* sign, const Ref<NSString>& name) {
    // The list has no lock, so every call has to come on the main thread, where take reads it.
    EXPECT_TRUE(NSThread::isMainThread());
    _news.push_back(sign + name->UTF8String());
    // The entry is stored first, so a callback that raises or removes its listener still leaves
    // the call on record.
    if (afterCall) afterCall(name);
  }

  News _news;
};

ZVHostReachabilityMonitor& monitor() { return ZVHostReachabilityMonitor::monitor(); }

Ref<Listener> listenerOf(const char* hostName) {
  auto listener = make<Listener>();
  monitor().addObserver(listener, hostName);
  return listener;
}

bool becomesObserving(const Ref<Listener>& listener, const char* hostName) {
  // Polls because the monitor looks the host up after addObserver has returned.
  return runUntil([&] { return monitor().observerIsObservingHostWithName(listener, hostName); });
}

void setDebugLines(bool areOn) {
  NSUserDefaults::standardUserDefaults().setBool(areOn, "ZVHostReachabilityMonitorDebug");
}

std::ptrdiff_t linesWith(const test::CapturedLog& log, const char* text) {
  // Counts lines, not occurrences: a line that holds the text twice counts once.
  return std::ranges::count_if(log.entries(), [&](const auto& line) { return line.find(text) != line.npos; });
}

/// A network with the link "lan", which leads to 192.0.2.0/24 and 2001:db8::/64.
bool enterNetwork() {
  if (!test::enterNetworkNamespace()) return false;
  // A veth end has a carrier only while its peer is up too, so both ends are set up. With nodad
  // the IPv6 address skips duplicate address detection and can be used immediately.
  configureNetwork(
      "link add lan type veth peer name switch\n"
      "address add 192.0.2.1/24 dev lan\n"
      "address add 2001:db8::1/64 dev lan nodad\n"
      "link set switch up\n"
      "link set lan up");
  test::setHosts(
      "192.0.2.7 near\n"
      "198.51.100.7 far\n"
      "192.0.2.8 dual\n192.0.2.9 dual\n2001:db8::8 dual\n2001:db8::9 dual");
  return true;
}

TEST(ZVHostReachabilityMonitor, RefusesNilToAddAndIgnoresItElsewhere) {
  if (!enterNetwork()) return;
  const auto listener = listenerOf("near");
  ASSERT_TRUE(becomesObserving(listener, "near"));

  const std::string refusal = "NSInternalInconsistencyException: Invalid parameter not satisfying: ";
  EXPECT_EQ(test::raisedBy([] { monitor().addObserver(nullptr, "near"); }), refusal + "observer");
  EXPECT_EQ(test::raisedBy([&] { monitor().addObserver(listener, nullptr); }), refusal + "hostName");
  EXPECT_FALSE(monitor().observerIsObservingHostWithName(nullptr, "near"));
  EXPECT_FALSE(monitor().observerIsObservingHostWithName(listener, nullptr));
  // Removing nil must not disturb the pair that is registered, which the next check confirms.
  monitor().removeObserver(nullptr, "near");
  EXPECT_TRUE(monitor().observerIsObservingHostWithName(listener, "near"));
}

TEST(ZVHostReachabilityMonitor, FollowsALinkDownAndUpAndARouteThatComesAndGoes) {
  if (!enterNetwork()) return;
  // Debug lines are not turned on here, so by the end of the test the log has to be empty.
  const test::CapturedLog log;
  const auto near = listenerOf("near");
  const auto far = listenerOf("far");
  // The host has not been set up yet this soon after the call, so the answer is still no.
  EXPECT_FALSE(monitor().observerIsObservingHostWithName(near, "near"));
  EXPECT_EQ(near->take(1), News{"+near"});
  EXPECT_EQ(far->take(1), News{"-far"});
  // Adds the same pair a second time. Every later take expects exactly one entry, so a doubled
  // registration would fail the test.
  monitor().addObserver(near, "near");

  configureNetwork("link set lan down");
  EXPECT_EQ(near->take(1), News{"-near"});
  configureNetwork("link set lan up");
  EXPECT_EQ(near->take(1), News{"+near"});

  configureNetwork("route add default via 192.0.2.254");
  EXPECT_EQ(far->take(1), News{"+far"});
  configureNetwork("route delete default");
  EXPECT_EQ(far->take(1), News{"-far"});

  // The default route came and went without any news for "near", whose subnet route stayed as it
  // was.
  EXPECT_EQ(near->take(0), News{});
  EXPECT_EQ(log.entries(), News{});
}

TEST(ZVHostReachabilityMonitor, WatchesOneAddressOfEachFamilyAndEitherIsEnough) {
  if (!enterNetwork()) return;
  const auto listener = listenerOf("dual");
  // Four addresses give two calls: one for each family, not one for each address.
  EXPECT_EQ(listener->take(2), (News{"+dual", "+dual"}));

  // Losing the IPv4 address changes that half, but the IPv6 address still leads to the host, so
  // the news is "+dual" again. Only when both are gone does it turn into "-dual".
  configureNetwork("address delete 192.0.2.1/24 dev lan");
  EXPECT_EQ(listener->take(1), News{"+dual"});
  configureNetwork("address delete 2001:db8::1/64 dev lan");
  EXPECT_EQ(listener->take(1), News{"-dual"});
}

TEST(ZVHostReachabilityMonitor, KeepsListeningAfterMoreChangesThanTheKernelCanQueue) {
  if (!enterNetwork()) return;
  const auto far = listenerOf("far");
  EXPECT_EQ(far->take(1), News{"-far"});

  std::string flood;
  for (int i = 0; i < 5000; ++i) {
    flood += "route add 10.0." + std::to_string(i / 256) + "." + std::to_string(i % 256) + " dev lan\n";
  }
  // The default route comes last, behind the flood, where a full queue would drop its message. The
  // monitor has to find out about it even so.
  configureNetwork(flood + "route add default dev lan");
  EXPECT_EQ(far->take(1), News{"+far"});
  // A second, single change shows that the monitor still listens and did not merely check once
  // after the overflow.
  configureNetwork("route delete default");
  EXPECT_EQ(far->take(1), News{"-far"});
}

/// The numbers of the sockets that hear the kernel's news of the network, all of them the library's.
std::vector<int> socketsThatHearTheKernel() {
  std::set<std::string> subscribed;
  std::ifstream table("/proc/self/net/netlink");
  std::string line;
  // The first line of the table holds the column titles.
  std::getline(table, line);
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string socket, protocol, port, groups, skipped, inode;
    fields >> socket >> protocol >> port >> groups;
    // Five columns stand between the groups and the inode: Rmem, Wmem, Dump, Locks and Drops.
    for (int column = 0; column < 5; ++column) fields >> skipped;
    fields >> inode;
    // The groups are a hexadecimal mask, so a row of zeros means a netlink socket that subscribes
    // to nothing. The inode is put in the form that the links in /proc/self/fd have.
    if (groups.find_first_not_of('0') != std::string::npos) subscribed.insert("socket:[" + inode + "]");
  }
  std::vector<int> numbers;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code unreadable;
    // A descriptor may close during the walk. The link then reads as an empty path, which no entry
    // of the set equals, and nothing is thrown.
    if (subscribed.contains(std::filesystem::read_symlink(entry.path(), unreadable).native())) {
      numbers.push_back(std::stoi(entry.path().filename().native()));
    }
  }
  return numbers;
}

TEST(ZVHostReachabilityMonitor, HearsTheKernelAgainWhenTheHostTookTheNumberOfItsSocket) {
  if (!enterNetwork()) return;
  const auto far = listenerOf("far");
  EXPECT_EQ(far->take(1), News{"-far"});
  const std::vector<int> sockets = socketsThatHearTheKernel();
  ASSERT_FALSE(sockets.empty());

  // The host closes them, and sockets of its own with something in them to read get their numbers.
  std::vector<std::unique_ptr<test::HostsDescriptor>> hostsOwn;
  std::vector<FileDescriptor> writers;
  for (const int number : sockets) {
    std::array<int, 2> pair{};
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, pair.data()), 0);
    writers.emplace_back(pair[1]);
    ASSERT_TRUE(writers.back().write("host's"));
    hostsOwn.push_back(std::make_unique<test::HostsDescriptor>(pair[0]));
    ASSERT_TRUE(hostsOwn.back()->takeNumberOf(number));
  }

  // The monitor's sockets are gone by now, so it has to notice that and listen on new ones to hear
  // this change.
  configureNetwork("route add default dev lan");
  EXPECT_EQ(far->take(1), News{"+far"});
  configureNetwork("route delete default");
  EXPECT_EQ(far->take(1), News{"-far"});
  for (const auto& own : hostsOwn) {
    EXPECT_TRUE(own->isStillOpen());
    std::array<char, 16> bytes{};
    // MSG_PEEK leaves the bytes in place. All 6 bytes of "host's" must still be there, so even a
    // partial read by the library would show.
    EXPECT_EQ(recv(own->number(), bytes.data(), bytes.size(), MSG_PEEK | MSG_DONTWAIT), 6)
        << "The library read what the host's socket holds";
  }
}

TEST(ZVHostReachabilityMonitor, TriesAnUnresolvableHostAgainAfterAnAddressChange) {
  if (!enterNetwork()) return;
  const test::CapturedLog log;
  setDebugLines(true);
  // The hosts table has no "late", so the look-up fails. Both listeners still count as observing,
  // though they have heard nothing.
  const auto listener = listenerOf("late");
  const auto removed = listenerOf("late");
  ASSERT_TRUE(becomesObserving(listener, "late"));
  ASSERT_TRUE(becomesObserving(removed, "late"));
  EXPECT_EQ(listener->take(0), News{});
  // Without a host name the observer is removed from all its hosts.
  monitor().removeObserver(removed, nullptr);
  EXPECT_FALSE(monitor().observerIsObservingHostWithName(removed, "late"));

  // The name has to be known before the address changes, since it is that change that makes the
  // monitor look it up again.
  test::setHosts("203.0.113.7 late");
  configureNetwork("address add 203.0.113.1/24 dev lan");
  EXPECT_EQ(listener->take(1).at(0), "+late");
  EXPECT_EQ(removed->take(0), News{});
  // Listening for address changes starts once for both observers, and stops once "late" resolves
  // and no other host is waiting.
  EXPECT_EQ(linesWith(log, "ZVHostReachabilityMonitor: Started listening for IP address changes."), 1);
  EXPECT_EQ(linesWith(log, "ZVHostReachabilityMonitor: Hooray! Host late is no longer unconfigured."), 1);
  EXPECT_EQ(linesWith(log, "ZVHostReachabilityMonitor: Stopped listening for IP address changes."), 1);
}

TEST(ZVHostReachabilityMonitor, AsksAgainWhenTheKernelCouldNotBeAsked) {
  if (!enterNetwork()) return;
  const test::CapturedLog log;
  setDebugLines(true);
  // A rehearsal: the sanitizer needs descriptors of its own the first time that it meets a class.
  EXPECT_EQ(listenerOf("192.0.2.20")->take(1), News{"+192.0.2.20"});
  EXPECT_FALSE(log.contains("could not get the status"));

  // With at most 64 descriptors, the loop below soon uses up all that are left.
  const rlimit few{64, 64};
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &few), 0);
  const auto listener = listenerOf("192.0.2.21");
  std::vector<FileDescriptor> hoard;
  while (auto descriptor = FileDescriptor(dup(0))) hoard.push_back(std::move(descriptor));
  // The descriptors may be let go only after the monitor has failed; released sooner, its first
  // attempt could succeed and nothing would be tested.
  ASSERT_TRUE(runUntil([&] { return log.contains("could not get the status for host 192.0.2.21"); }));
  hoard.clear();

  // Nothing in the network has changed since the failure, so this news can come only from the
  // monitor asking again by itself.
  EXPECT_EQ(listener->take(1), News{"+192.0.2.21"});
}

TEST(ZVHostReachabilityMonitor, ASilentNameServerHoldsUpNeitherOtherHostsNorARemoval) {
  if (!enterNetwork()) return;
  // Takes the name server's port on the loopback address and answers nothing, so a look-up that
  // reaches it hangs until it times out.
  const FileDescriptor nameServer(socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0));
  const sockaddr_in address{AF_INET, htons(53), {htonl(INADDR_LOOPBACK)}, {}};
  ASSERT_EQ(bind(nameServer.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);

  auto waiting = listenerOf("slow.example");
  char byte = 0;
  // Once a query has arrived, the look-up is known to be under way. Peeking leaves it in the
  // socket, which returns -1 without blocking until then.
  ASSERT_TRUE(runUntil([&] { return recv(nameServer.get(), &byte, 1, MSG_PEEK) == 1; }));
  EXPECT_EQ(listenerOf("near")->take(1), News{"+near"});
  EXPECT_FALSE(monitor().observerIsObservingHostWithName(waiting, "slow.example"));

  const Weak<Listener> held = waiting;
  // The exchange hands the test's only reference to the call, and it ends with the statement. The
  // weak handle is then empty only if the monitor and its pending look-up hold no reference
  // either.
  monitor().removeObserver(std::exchange(waiting, nullptr), "slow.example");
  EXPECT_EQ(held.lock(), nullptr);
}

TEST(ZVHostReachabilityMonitor, ARemovedObserverHearsNothingMore) {
  if (!enterNetwork()) return;
  const auto early = listenerOf("near");
  // Removed before its registration is likely to have finished; the pending registration must not
  // bring it back.
  monitor().removeObserver(early, "near");
  const auto leaving = listenerOf("dual");
  // "dual" would give two calls, one for each family. The first one removes the listener, so the
  // second must not come.
  leaving->afterCall = [&](const auto& name) { monitor().removeObserver(leaving, name); };
  const auto partial = listenerOf("near");
  monitor().addObserver(partial, "192.0.2.20");

  EXPECT_EQ(leaving->take(1), News{"+dual"});
  // Two hosts may answer in either order, so only the number of calls is checked.
  EXPECT_EQ(partial->take(2).size(), 2U);
  monitor().removeObserver(partial, "near");

  configureNetwork("link set lan down");
  // Had the removal of "near" failed, "-near" would be here as well.
  EXPECT_EQ(partial->take(1), News{"-192.0.2.20"});
  EXPECT_EQ(early->take(0), News{});
  EXPECT_EQ(leaving->take(0), News{});
}

TEST(ZVHostReachabilityMonitor, AnObserverThatRaisesKeepsTheNewsFromNoOther) {
  if (!enterNetwork()) return;
  // Registered and served first, so that the later observer is the one whose news could be lost.
  const auto faulty = listenerOf("near");
  EXPECT_EQ(faulty->take(1), News{"+near"});
  const auto sound = listenerOf("near");
  EXPECT_EQ(sound->take(1), News{"+near"});

  faulty->afterCall = [](const auto&) { NSException::raise(NSGenericException, "faulty"); };
  configureNetwork("link set lan down");
  // The exception leaves take before the list is emptied, so whatever "sound" has heard is kept
  // for the next take.
  EXPECT_RAISES(sound->take(1), NSGenericException);
  EXPECT_EQ(sound->take(1), News{"-near"});
  std::thread([&] { monitor().removeObserver(faulty, nullptr); }).join();
}

TEST(ZVHostReachabilityMonitor, ObserversComeAndGoOnAnyThread) {
  if (!enterNetwork()) return;
  std::atomic<int> running = 4;
  const auto comeAndGo = [&] {
    for (int round = 0; round < 40; ++round) {
      const auto listener = make<Listener>();
      // Shared with the callback and set once removeObserver has returned: from then on no call
      // may begin, although calls run on the main thread and the removal on this one.
      const auto isRemoved = std::make_shared<std::atomic<bool>>(false);
      listener->afterCall = [isRemoved](const auto&) { EXPECT_FALSE(*isRemoved); };
      // The remainders mix the cases. Round 3 takes "unknown" and waits until it is registered;
      // round 4 takes "dual" and removes it at once, perhaps before that.
      const char* name = round % 3 ? "dual" : "unknown";
      monitor().addObserver(listener, name);
      while (round % 2 && !monitor().observerIsObservingHostWithName(listener, name)) {
        std::this_thread::yield();
      }
      monitor().removeObserver(listener, nullptr);
      *isRemoved = true;
    }
    --running;
  };
  // Declared after what the threads use by reference, so they are joined before any of it is
  // destroyed.
  const std::jthread threads[] = {std::jthread(comeAndGo), std::jthread(comeAndGo), std::jthread(comeAndGo),
                                  std::jthread(comeAndGo)};
  // The main thread has to keep running its calls while the others work, since the listeners are
  // called there.
  EXPECT_TRUE(runUntil([&] { return running == 0; }));
}

TEST(ZVHostReachabilityMonitor, RegistersEachPairOnceAfterAWake) {
  if (!enterNetwork()) return;
  const test::PrivateBus bus(test::PrivateBus::system);
  const auto prepareForSleep = [&](const char* arguments) {
    bus.emit("/org/freedesktop/login1", "org.freedesktop.login1.Manager.PrepareForSleep", arguments);
  };
  const auto listener = listenerOf("dual");
  EXPECT_EQ(listener->take(2), (News{"+dual", "+dual"}));
  // A signal sent before the monitor has its match rule on the bus would be lost, so the test
  // waits for the rule.
  ASSERT_TRUE(runUntil([&] {
    return bus.askBus("Debug.Stats.GetAllMatchRules").find("PrepareForSleep") != std::string::npos;
  }));
  // Started after the first registration, so the counts below cover the wake alone.
  const test::CapturedLog log;
  setDebugLines(true);
  // The new address is off the link. "-dual" can therefore come only if the wake makes the monitor
  // look the name up again.
  test::setHosts("198.51.100.8 dual");

  // Only the last of these is logind saying that the system has woken.
  prepareForSleep("(false,)");
  // The first signal was sent before anyone owned logind's name. Of those that follow, "true"
  // announces the sleep itself and 'no' is a string in place of a boolean, so neither is a wake.
  bus.askBus("RequestName", "('org.freedesktop.login1', uint32 0)");
  prepareForSleep("(true,)");
  prepareForSleep("('no',)");
  prepareForSleep("(false,)");

  EXPECT_EQ(listener->take(1), News{"-dual"});
  EXPECT_EQ(linesWith(log, "We just woke up after sleep."), 1);
  EXPECT_EQ(linesWith(log, "Scheduling reachability monitoring for host dual. Wish us luck."), 1);
  // The host now has a single address, so one change gives one call; a pair registered twice would
  // give two.
  configureNetwork("route add default dev lan");
  EXPECT_EQ(listener->take(1), News{"+dual"});
}

}  // namespace
}  // namespace zv

/*
 * Checks the computer's name, serial number, UUID and MAC address, mostly against a
 * PretendedMachine whose files take the place of those under /etc, /proc and /sys. A
 * ZVComputerInfoManager looks up its values together, so the files are written first and a new
 * manager is made after a change. The method figureFirstMacAddress looks again at each call, which
 * lets one manager follow changes to interfaces and routes. The free function MACAddress differs
 * again: it keeps the first address it finds.
 */
#include <gmock/gmock.h>

#include "Tests/Support/Testing.h"
#include "Tests/System/PretendedMachine.h"
#include "ZVFoundation/Source/System/NSHost+ZVExtensions.h"
#include "ZVFoundation/Source/System/ZVComputerInfoManager.h"

namespace zv {
namespace {

using namespace std::string_literals;
using test::PretendedMachine;
using ::testing::MatchesRegex;

constexpr const char* kTreeSerial = "sys/firmware/devicetree/base/serial-number";
constexpr const char* kDMISerial = "sys/class/dmi/id/product_serial";

/// Its address ends in its index.
void addInterface(const PretendedMachine& machine, const std::string& name, int index, bool isHardware = true,
                  const char* type = "1\n") {
  const std::string folder = "sys/class/net/" + name;
  machine.write(folder + "/type", type);
  machine.write(folder + "/ifindex", std::to_string(index) + "\n");
  // The index fills a single digit, so it must lie between 0 and 9: 10 would give the malformed
  // ending "010".
  machine.write(folder + "/address", "0a:1b:fc:00:00:0" + std::to_string(index) + "\n");
  // The device entry is what tells hardware from virtual interfaces such as a bridge.
  if (isHardware) machine.write(folder + "/device/uevent");
}

// The fields follow the heading that the route test writes, from Iface to IRTT. The destination is
// zero, so the default mask of zeros makes this a default route, and another mask makes it a route
// to one network.
std::string route(const std::string& interface, const char* metric, const char* mask = "00000000") {
  return interface + "\t00000000\t010200C0\t0003\t0\t0\t" + metric + "\t" + mask + "\t0\t0\t0\n";
}

TEST(ComputerIdentity, TheRealMachineGivesWellFormedValues) {
  const auto& manager = ZVComputerInfoManager::sharedManager();
  EXPECT_NE(manager.name(), "Unknown Computer Name");
  EXPECT_NE(manager.serialNumber(), "Unknown Computer Serial Number");
  EXPECT_THAT(manager.computerUUID()->UTF8String(),
              MatchesRegex("[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}|Unknown Computer Hardware ID"));

  std::vector<std::string> addresses;
  for (const auto& interface : std::filesystem::directory_iterator("/sys/class/net")) {
    if (test::contentsOfFile(interface.path() / "type") != "1\n") continue;
    addresses.push_back(test::contentsOfFile(interface.path() / "address"));
  }
  // A machine without such an interface must give the placeholder. The newline matches the form in
  // which the address files are read.
  if (addresses.empty()) addresses.emplace_back("Unknown Computer MAC\n");
  // The test can't tell which interface is the primary one, so the address of any of them will do.
  EXPECT_THAT(addresses, ::testing::Contains(manager.macAddress()->UTF8String() + "\n"));
}

TEST(ComputerIdentity, ThePrettyNameComesBeforeTheHostName) {
  const PretendedMachine machine(
      {{"proc/sys/kernel/hostname", "study\n"}, {"etc/machine-info", "CHASSIS=vm\n"}});
  EXPECT_EQ(ZVComputerInfoManager().name(), "study");
  // The commented line must be skipped although it holds the key, and the value loses its outer
  // quotes and its backslashes.
  machine.write("etc/machine-info", "#PRETTY_HOSTNAME=Old\nPRETTY_HOSTNAME=\"Büro \\\"2\\\"\"\nCHASSIS=vm\n");
  EXPECT_EQ(ZVComputerInfoManager().name(), "Büro \"2\"");
}

TEST(ComputerIdentity, TheSerialNumberComesFromTheDeviceTreeOrDMI) {
  // The device tree value is split at its NULs, and the second part goes before the first: "TAIL"
  // and "HEAD" give "HEADTAIL". A run of NULs counts as one separator, and what follows the second
  // part is ignored. The s suffix keeps the NULs in the literals, which would otherwise end at the
  // first one.
  const std::pair<PretendedMachine::Files, std::string> cases[] = {
      {{{kTreeSerial, "TAIL\0\0\0HEAD\0more"s}}, "HEADTAIL"},
      {{{kTreeSerial, "TAIL\0HEAD"s}}, "HEADTAIL"},
      {{{kTreeSerial, "ONLY\0"s}, {kDMISerial, "DMI\n"}}, "ONLY"},
      {{{kTreeSerial, std::string(200, 'x')}}, std::string(200, 'x')},
      {{{kTreeSerial, ""}}, ""},
      {{{kDMISerial, "DMI 42  \n"}}, "DMI 42"},
      {{}, "null"},
  };
  for (const auto& [files, serial] : cases) {
    const PretendedMachine machine(files);
    addInterface(machine, "eth0", 2);
    EXPECT_EQ(ZVComputerInfoManager().serialNumber(), serial);
  }
}

TEST(ComputerIdentity, TheUUIDIsAKeyedHashOfTheMachineIdentifier) {
  const PretendedMachine machine;
  // This word stands where the identifier belongs. If it were hashed, all machines in that state
  // would share one UUID.
  machine.write("etc/machine-id", "uninitialized\n");
  EXPECT_EQ(ZVComputerInfoManager().computerUUID(), "Unknown Computer Hardware ID");

  // Hosts store this value, so it must never change for the same machine.
  machine.write("etc/machine-id", "0123456789abcdef0123456789abcdef\n");
  const ZVComputerInfoManager manager;
  // A change of key or hash fails here, while the pattern in the test of the real machine would
  // still match.
  EXPECT_EQ(manager.computerUUID(), "AEAC3EC9-99E9-4D34-8EB1-E7BFD60EA2C7");
  EXPECT_EQ(manager.copySystemProfileForDataType("SPAudioDataType"), nullptr);
}

TEST(ComputerIdentity, ThePrimaryInterfaceIsThatOfTheDefaultRouteElseTheFirst) {
  const PretendedMachine machine;
  addInterface(machine, "lo", 1, false, "772\n");
  addInterface(machine, "bridge0", 2, false);
  addInterface(machine, "wlan0", 3);
  addInterface(machine, "eth0", 4);
  addInterface(machine, "eth1", 5);
  addInterface(machine, "tun0", 6, false, "65534\n");
  const ZVComputerInfoManager manager;
  // Without routes the lowest index among the hardware interfaces wins. lo and bridge0 come
  // earlier but have no device, and wlan0 with 3 beats eth0 with 4, whatever their names.
  EXPECT_EQ(manager.macAddress(), "0a:1b:fc:00:00:03");

  const std::string any(32, '0');
  // A destination of zeros with prefix length 00 is the IPv6 default route. It names eth1, which
  // now wins over the lower index of wlan0.
  machine.write("proc/net/ipv6_route",
                any + " 00 " + any + " 00 " + any + " 00000400 00000001 00000000 00000003     eth1\n");
  EXPECT_EQ(manager.figureFirstMacAddress(), "0a:1b:fc:00:00:05");

  // tun0 has the lowest metric but is no hardware, and the mask of eth1 makes its route no default
  // one. That leaves wlan0 with 600 and eth0 with 100, and the lower metric wins. The IPv6 route
  // through eth1 is still there and does not change this.
  machine.write("proc/net/route",
                "Iface\tDestination\tGateway\tFlags\tRefCnt\tUse\tMetric\tMask\tMTU\tWindow\tIRTT\n" +
                    route("tun0", "0") + route("eth1", "0", "00FFFFFF") + route("wlan0", "600") +
                    route("eth0", "100"));
  EXPECT_EQ(manager.figureFirstMacAddress(), "0a:1b:fc:00:00:04");

  std::filesystem::remove(machine / "sys/class/net/eth0/address");
  // eth0 stays the primary interface without its address file, so the result is zeros and not the
  // address of the next interface.
  EXPECT_EQ(manager.figureFirstMacAddress(), "00:00:00:00:00:00");
}

TEST(ComputerIdentity, GetMACAddressKeepsToItsBufferAndReportsTheLastStatus) {
  const PretendedMachine machine;
  addInterface(machine, "eth0", 2);
  const ZVComputerInfoManager manager;
  using Buffer = std::array<std::uint8_t, 8>;
  Buffer buffer{9, 9, 9, 9, 9, 9, 9, 9};

  // Five bytes can't hold an address of six, so the buffer must stay as it was.
  EXPECT_EQ(manager.getMACAddress({{"eth0"}}, buffer.data(), 5), 5);
  EXPECT_EQ(buffer, (Buffer{9, 9, 9, 9, 9, 9, 9, 9}));

  ::testing::internal::CaptureStdout();
  // The address of eth0 stays in the buffer although the later name fails and sets the status. Of
  // the seven bytes offered, the one after the address is cleared; the eighth lies outside and
  // keeps its 9.
  EXPECT_EQ(manager.getMACAddress({{"eth0"}, {"unplugged"}}, buffer.data(), 7), 5);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "IORegistryEntryGetParentEntry returned 0x00000005\n");
  EXPECT_EQ(buffer, (Buffer{0x0a, 0x1b, 0xfc, 0, 0, 2, 0, 9}));
}

TEST(ComputerIdentity, PlaceholdersFillWhatABareMachineCannotTell) {
  const PretendedMachine machine;
  const ZVComputerInfoManager manager;
  EXPECT_EQ(manager.name(), "Unknown Computer Name");
  EXPECT_EQ(manager.serialNumber(), "");
  // With no interface at all the answer is this placeholder, unlike the zeros for a primary
  // interface whose address can't be read.
  EXPECT_EQ(manager.macAddress(), "Unknown Computer MAC");
}

TEST(ComputerIdentity, ALookUpThatRaisesIsLoggedAndTheOthersGoOn) {
  struct Broken : SystemRoot {
    std::filesystem::path path() const override { NSException::raise(NSGenericException, "broken"); }
  };
  // The replacement must be in place before the manager is made, so that each look-up meets the
  // exception.
  const ScopedService<SystemRoot> root(make<Broken>());
  const test::CapturedLog log;

  EXPECT_EQ(ZVComputerInfoManager().serialNumber(), "Unknown Computer Serial Number");
  // Asking for the serial number alone logs four failures, in this order: one look-up that raises
  // doesn't keep the next from running.
  EXPECT_THAT(log.entries(), ::testing::ElementsAre("Exception raised getting computer name: broken",
                                                    "Exception raised getting computer serial number: broken",
                                                    "Exception raised getting computer hardware UUID: broken",
                                                    "Exception raised getting computer MAC: broken"));
}

TEST(HostMACAddress, IsLookedUpUntilItIsFoundAndThenKept) {
  const PretendedMachine machine;
  const test::CapturedLog log;
  EXPECT_EQ(MACAddress(), nullptr);
  EXPECT_TRUE(log.contains("FindEthernetInterfaces returned 0x00000005"));

  // A loopback interface gets the search past its first step, so a different message is logged.
  // The null answer isn't kept, and the next call tries again.
  addInterface(machine, "lo", 1, false, "772\n");
  EXPECT_EQ(MACAddress(), nullptr);
  EXPECT_TRUE(log.contains("GetMACAddress returned 0x00000005"));

  addInterface(machine, "eth1", 3);
  EXPECT_EQ(MACAddress(), "0a:1b:fc:00:00:03");
  // A fresh look-up would prefer eth0, whose index 2 is below the 3 of eth1. The unchanged answer
  // shows that the first one found is kept.
  addInterface(machine, "eth0", 2);
  EXPECT_EQ(MACAddress(), "0a:1b:fc:00:00:03");
}

}  // namespace
}  // namespace zv

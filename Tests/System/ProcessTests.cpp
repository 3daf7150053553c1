/*
 * Exercises the look-up of processes by name, user and identifier, and the question whether the
 * computer runs on mains power. Some tests start real idle scripts whose names share a stem built
 * from this process's identifier, so that unrelated processes do not match. Others install a
 * PretendedMachine, whose files stand in for "proc" and "sys", to set up states that are hard to
 * bring about for real. A NamedProcess is ready for look-up once its constructor has returned.
 */
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "Tests/Support/ChildProcess.h"
#include "Tests/Support/Testing.h"
#include "Tests/System/PretendedMachine.h"
#include "ZVFoundation/Source/System/NSProcessInfo+ZVExtensions.h"
#include "ZVFoundation/Source/System/NSTask+ZVExtensions.h"

namespace zv {
namespace {

using test::PretendedMachine;

/// Seven characters with which no other process's name begins.
std::string uniqueStem() { return NSString::stringWithFormat("z%06x", getpid())->UTF8String(); }

/// A real, idle process with this command name.
class NamedProcess {
 public:
  explicit NamedProcess(const std::string& name) : _child({script(name)}) {
    // Between fork and exec the child still carries the command line of this test program. Waiting
    // until the script's name shows up keeps a look-up from running too early.
    const std::string commandLine = "/proc/" + std::to_string(pid()) + "/cmdline";
    EXPECT_TRUE(
        test::runUntil([&] { return test::contentsOfFile(commandLine).find(name) != std::string::npos; }));
  }

  pid_t pid() const { return _child.pid(); }
  void end() { _child.kill(); }

 private:
  /// It stops itself, so that it forks no second process of its name.
  std::string script(const std::string& name) const {
    const std::string path = _folder.write(name, "#!/bin/sh\nkill -STOP $$\n");
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    return path;
  }

  // Must stay declared before the child, whose initialiser writes the script into this folder. In
  // destruction the order is reversed, so the child goes before its script.
  test::ScratchFolder _folder;
  test::ChildProcess _child;
};

TEST(ProcessLookUp, FindsRealProcessesByNamePrefixAndUser) {
  const std::string stem = uniqueStem();
  const NamedProcess first(stem + "-one");
  const NamedProcess second(stem + "-two");

  EXPECT_EQ(processIdentifierOfTaskWithName(stem + "-two"), second.pid());
  // The stem fits both processes and the lowest identifier wins. Identifiers can wrap around, so
  // the process started first need not have the lower one.
  EXPECT_EQ(processIdentifierOfTaskWithName(stem), std::min(first.pid(), second.pid()));
  EXPECT_EQ(processIdentifierOfTaskWithName(stem + "-twofold"), -1);
  EXPECT_EQ(processIdentifierOfTaskWithName(stem + "-one", getuid()), first.pid());
  EXPECT_EQ(processIdentifierOfTaskWithName(stem + "-one", getuid() + 1), -1);

  EXPECT_EQUAL_OBJECTS(
      processIdentifiersOfTaskWithName(stem, getuid()),
      make<NSIndexSet>(NSIndexSet::Storage{NSUInteger(first.pid()), NSUInteger(second.pid())}));
  EXPECT_EQ(numberOfRunningProcessesWithName(stem, getuid()), 2U);
  EXPECT_EQ(numberOfRunningProcessesWithName(stem, getuid() + 1), 0U);
}

TEST(ProcessLookUp, FindsNamesWithAwkwardCharacters) {
  // The first two endings imitate the parentheses and state in a "stat" file and a line of a
  // "status" file. The third holds a real backslash and n, which must not be mistaken for an
  // escaped line break. The last takes 10 bytes, which with the stem's 7 exceeds the 15 that the
  // kernel keeps.
  for (const char* ending : {" (a) Z (", "\nUid:\t9", "\\n\t", "äöüßé"}) {
    const NamedProcess process(uniqueStem() + ending);
    EXPECT_EQ(processIdentifierOfTaskWithName(uniqueStem() + ending, getuid()), process.pid()) << ending;
  }
}

TEST(ProcessLookUp, ALoneSurrogateStandsForItsByteOrMatchesNothing) {
  const std::string stem = uniqueStem();
  // A conversion that puts U+FFFD in place of a lone surrogate would wrongly find this process.
  const NamedProcess replaced(stem + "\uFFFD");
  const NamedProcess stray(stem + "-\xFF");

  EXPECT_EQ(processIdentifierOfTaskWithName(NSString::stringWithFileSystemBytes(stem + "-\xFF")),
            stray.pid());
  // This surrogate and the one below stand for no byte. They must match nothing, although the stem
  // in front of them fits both processes.
  EXPECT_EQ(processIdentifierOfTaskWithName(make<NSString>(toUTF16(stem) + char16_t{0xD800})),
            ZVNoSuchProcess);
  EXPECT_EQ(
      processIdentifiersOfTaskWithName(make<NSString>(toUTF16(stem) + char16_t{0xDFFF}), getuid())->count(),
      0U);
}

TEST(ProcessLookUp, SixteenCharactersCountThoughTheKernelKeepsFifteen) {
  // Seven characters of the stem and eight of the ending make exactly fifteen, so the kernel's
  // short name is the same for both processes. The sixteenth has to come from elsewhere.
  // "A-or-less" still finds the longer one because nothing after the sixteenth counts, while "B"
  // differs right there.
  const std::string fifteen = uniqueStem() + "-fifteen";
  const NamedProcess exact(fifteen);
  const NamedProcess longer(fifteen + "A-and-more");

  EXPECT_EQ(processIdentifierOfTaskWithName(fifteen + "A-and-more"), longer.pid());
  EXPECT_EQ(processIdentifierOfTaskWithName(fifteen + "A-or-less"), longer.pid());
  EXPECT_EQ(processIdentifierOfTaskWithName(fifteen + "B"), -1);
  EXPECT_EQ(numberOfRunningProcessesWithName(fifteen, getuid()), 2U);
}

TEST(ProcessLookUp, AZombieRunsButHasNoName) {
  NamedProcess process(uniqueStem());
  const pid_t pid = process.pid();
  siginfo_t info{};
  ASSERT_EQ(kill(pid, SIGKILL), 0);
  // WNOWAIT reports the death but leaves the child unreaped, so it stays a zombie until end() is
  // called.
  ASSERT_EQ(waitid(P_PID, pid, &info, WEXITED | WNOWAIT), 0);

  EXPECT_EQ(processIdentifierOfTaskWithName(uniqueStem()), -1);
  EXPECT_TRUE(isProcessWithProcessIdentifierRunning(pid));
  process.end();
  EXPECT_FALSE(isProcessWithProcessIdentifierRunning(pid));
}

TEST(ProcessLookUp, UsesTheRealUserAndPassesOverProcessesThatEnd) {
  // Process 7 has no status file and 8 has an empty one, as if they had ended during the search.
  // Process 90 comes before 100 although "100" sorts first as text. The real user is the first
  // number after "Uid:", so user 0 finds 100 and not 90. Process 100 keeps its name as a zombie
  // because it has a second thread.
  const PretendedMachine machine({
      {"proc/7/cmdline", ""},
      {"proc/8/status", ""},
      {"proc/90/status", "Name:\tplanner-renamed\nState:\tS (sleeping)\nUid:\t1000\t0\t0\t0\nThreads:\t1\n"},
      {"proc/100/status", "Name:\tplanner\nState:\tZ (zombie)\nUid:\t0\t1000\t0\t0\nThreads:\t2\n"},
  });
  EXPECT_EQ(processIdentifierOfTaskWithName("planner"), 90);
  EXPECT_EQ(processIdentifierOfTaskWithName("planner", 0), 100);
  // "planner-renamed" has fifteen characters and there is no command line to supply more, so the
  // comparison stops there.
  EXPECT_EQ(processIdentifierOfTaskWithName("planner-renamed-itself", 1000), 90);
  EXPECT_FALSE(isProcessWithProcessIdentifierRunning(7));
}

TEST(ProcessLookUp, ReportsATableThatCannotBeRead) {
  const PretendedMachine machine;
  ::testing::internal::CaptureStderr();
  // With no "proc" folder the answer is -2, distinct from the -1 for a name that is not found.
  // Only this first call's message is captured.
  EXPECT_EQ(processIdentifierOfTaskWithName("planner"), -2);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "sysctl: No such file or directory\n");
  EXPECT_EQ(processIdentifiersOfTaskWithName("planner", 0), nullptr);
  EXPECT_EQ(numberOfRunningProcessesWithName("planner", 0), 0U);
  EXPECT_FALSE(isProcessWithProcessIdentifierRunning(1));
}

TEST(ProcessLookUp, BadArgumentsFailAnAssertion) {
  EXPECT_EQ(test::raisedBy([] { processIdentifierOfTaskWithName(nullptr); }),
            "NSInternalInconsistencyException: Invalid parameter not satisfying: taskName");
  EXPECT_EQ(test::raisedBy([] { isProcessWithProcessIdentifierRunning(0); }),
            "NSInternalInconsistencyException: Invalid parameter not satisfying: thePID > 0");
}

TEST(PowerSource, IsMainsUnlessABatteryPowersTheComputer) {
  // A battery alone does not decide. An absent one (present is 0) or one that powers just a device
  // (scope is Device) is left out, and any supply that is online means mains, even a USB port
  // beside an adapter that is offline. With no adapter listed, the battery's status settles it.
  const struct {
    const char* what;
    PretendedMachine::Files supplies;
    bool isMains;
  } cases[] = {
      {"no supplies", {}, true},
      {"plugged in", {{"B/type", "Battery"}, {"A/type", "Mains"}, {"A/online", "1"}}, true},
      {"unplugged", {{"B/type", "Battery"}, {"A/type", "Mains"}, {"A/online", "0"}}, false},
      {"second port", {{"B/type", "Battery"}, {"A/online", "0"}, {"U/type", "USB"}, {"U/online", "1"}}, true},
      {"empty bay", {{"B/type", "Battery"}, {"B/present", "0"}, {"A/online", "0"}}, true},
      {"no adapter listed", {{"B/type", "Battery"}, {"B/status", "Discharging"}}, false},
      {"charging", {{"B/type", "Battery"}, {"B/status", "Charging"}}, true},
      {"a mouse", {{"M/type", "Battery"}, {"M/scope", "Device"}, {"M/status", "Discharging"}}, true},
  };
  for (const auto& each : cases) {
    const PretendedMachine machine;
    // Made even for the case without supplies, because an empty folder means mains while a missing
    // one gives false, as the end of this test checks.
    std::filesystem::create_directories(machine / "sys/class/power_supply");
    for (const auto& [name, value] : each.supplies) {
      machine.write("sys/class/power_supply/" + name, value + "\n");
    }
    EXPECT_EQ(systemUsingACAdapter(NSProcessInfo::processInfo()), each.isMains) << each.what;
  }

  const PretendedMachine withoutDevices;
  EXPECT_FALSE(systemUsingACAdapter(NSProcessInfo::processInfo()));
}

TEST(PowerSource, TheRealMachineIsOnMainsOrHasABattery) {
  bool hasBattery = false;
  std::error_code ignored;
  // The error code turns a missing folder into an empty loop instead of an exception. The values
  // read end in a line break, so the strings compared below do too.
  for (const auto& supply : std::filesystem::directory_iterator("/sys/class/power_supply", ignored)) {
    const std::string type = test::contentsOfFile(supply.path() / "type");
    hasBattery |= type == "Battery\n" || type == "UPS\n";
  }
  EXPECT_TRUE(systemUsingACAdapter(NSProcessInfo::processInfo()) || hasBattery);
}

}  // namespace
}  // namespace zv

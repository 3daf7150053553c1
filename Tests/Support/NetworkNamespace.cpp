/*
 * Runs a test a second time in a child process with its own user, network and mount namespaces,
 * and sets up links and name look-up there. An environment variable tells the two processes apart:
 * without it the entry point starts the child and passes on its result, with it the entry point
 * prepares the namespace and lets the test go on. What changes the hosts file, the resolver or the
 * links checks that variable first and throws outside. The entry point has to run before these, as
 * it lays private files over those in /etc.
 */
#include "Tests/Support/NetworkNamespace.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "Tests/Support/ChildProcess.h"
#include "Tests/Support/Environment.h"

namespace zv::test {
namespace {

constexpr const char* insideVariable = "ZV_TEST_IN_NETWORK_NAMESPACE";

void checkIsInside() {
  if (!std::getenv(insideVariable)) throw std::logic_error("This would change the machine's own network");
}

CommandResult runUnshared(std::vector<std::string> command) {
  // Being root in a user namespace lets an ordinary user set up links and mounts. The mount
  // namespace keeps the files laid over /etc from the rest of the machine.
  command.insert(command.begin(), {"unshare", "--user", "--map-root-user", "--net", "--mount"});
  // A user's own PATH may lack the folders of `ip`.
  const char* path = std::getenv("PATH");
  return runCommand(command, "",
                    {std::string(insideVariable) + "=1",
                     "PATH=" + std::string(path ? path : "/usr/bin") + ":/usr/sbin:/sbin"});
}

void repeatTestInside() {
  const auto probe = runUnshared({"ip", "link", "add", "type", "veth"});
  // The skip returns from this function alone; the caller then returns false, and the test has to
  // return in turn.
  if (probe.status != 0) GTEST_SKIP() << "This machine allows no network namespace: " << probe.errors;

  const auto& test = *::testing::UnitTest::GetInstance()->current_test_info();
  // The link is read here, because /proc/self in the child would stand for the program unshare.
  const auto result =
      runUnshared({std::filesystem::read_symlink("/proc/self/exe"), "--gtest_color=no",
                   std::string("--gtest_filter=") + test.test_suite_name() + "." + test.name()});
  // The status is also 0 when the filter matches nothing or the test skips itself, so the summary
  // must count one passed test too.
  const bool hasPassed = result.status == 0 && result.output.find("[  PASSED  ] 1 test") != std::string::npos;
  EXPECT_TRUE(hasPassed) << result.output << result.errors;
}

void cover(const char* target, const std::string& source) {
  // A bind mount needs an existing target, and where there is none, there is nothing to hide.
  if (!std::filesystem::exists(target)) return;
  if (mount(source.c_str(), target, nullptr, MS_BIND, nullptr) == 0) return;
  throw std::system_error(errno, std::generic_category(), target);
}

/// A cache daemon would carry a look-up out of the namespace, through its socket.
void isolateNameResolution() {
  // Static, so that the files last as long as the process; later writes to the mounted paths end
  // up in them.
  static const ScratchFolder folder;
  cover("/etc/hosts", folder.write("hosts"));
  cover("/etc/host.conf", folder.write("host.conf", "multi on\n"));
  cover("/etc/nsswitch.conf",
        folder.write("nsswitch.conf", "passwd: files\ngroup: files\nhosts: files dns\n"));
  cover("/etc/resolv.conf", folder.write("resolv.conf", "nameserver 127.0.0.1\noptions timeout:30\n"));
  // A plain file in the socket's place makes connecting to the daemon fail.
  cover("/var/run/nscd/socket", folder.write("nothing"));
}

}  // namespace

bool enterNetworkNamespace() {
  if (!std::getenv(insideVariable)) {
    repeatTestInside();
    return false;
  }
  isolateNameResolution();
  // The loopback link of a new network namespace starts out down.
  configureNetwork("link set lo up");
  return true;
}

void setHosts(const std::string& lines) {
  checkIsInside();
  // Opening empties the file in place and so keeps the mount; renaming another file over a mount
  // point would fail.
  std::ofstream("/etc/hosts") << lines << '\n';
}

std::string machineNameLine() {
  // The extra zero byte ends even a name of the greatest length.
  char name[HOST_NAME_MAX + 1] = {};
  gethostname(name, sizeof name - 1);
  return std::string("127.0.1.1 ") + name;
}

void setResolverOptions(const std::string& options) {
  checkIsInside();
  std::ofstream("/etc/resolv.conf") << "nameserver 127.0.0.1\noptions " << options << '\n';
}

SilentNameServer::SilentNameServer() : _socket(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {
  checkIsInside();
  constexpr in_port_t kNameServerPort = 53;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(kNameServerPort);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (!_socket || bind(_socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    throw std::system_error(errno, std::generic_category(), "A name server on 127.0.0.1");
  }
}

bool SilentNameServer::waitForQuery(std::chrono::seconds patience) {
  pollfd query{.fd = _socket.get(), .events = POLLIN, .revents = 0};
  // poll counts in milliseconds, so 30 seconds become 30000. A timeout gives 0 and an error -1,
  // and both mean that no query came.
  if (poll(&query, 1, static_cast<int>(std::chrono::milliseconds(patience).count())) != 1) return false;
  dropQueries();
  return true;
}

void SilentNameServer::dropQueries() {
  char bytes[512];
  // Ends with the error that an empty queue gives. An empty datagram gives 0 and does not end it,
  // and the part of a datagram beyond the buffer is discarded.
  while (recv(_socket.get(), bytes, sizeof bytes, MSG_DONTWAIT) >= 0) {
  }
}

void configureNetwork(const std::string& commands) {
  checkIsInside();
  const auto result = runCommand({"ip", "-batch", "-"}, commands + "\n");
  if (result.status != 0) throw std::runtime_error(result.errors);
}

}  // namespace zv::test

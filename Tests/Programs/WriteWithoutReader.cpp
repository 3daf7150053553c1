// Has the library write a line that nobody reads, with SIGPIPE at its default disposition: to its
// standard output and error, which are a pipe or a stream socket whose reader has gone, or, for
// "logf", to a channel of its own whose reader goes while the line is being formatted. A SIGPIPE
// that got through ends it with 141. It ends with 0 when it lives and finds SIGPIPE's disposition,
// its own mask and its pending signals as they were, and with 3 when they changed.
// Usage: WriteWithoutReader pipe|socket log|logf|short-read|short-write|interfaces|process-table
//                           [unblocked|blocked|pending]

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <functional>
#include <map>
#include <string>

#include "Tests/Support/Environment.h"
#include "Tests/Support/ResourceLimits.h"
#include "Tests/System/PretendedMachine.h"
#include "ZVFoundation/Platform/Files/FileDescriptor.h"
#include "ZVFoundation/ZVFoundation.h"

using namespace zv;

namespace {

constexpr int kUsage = 2;
constexpr int kSignalsChanged = 3;

struct Channel {
  FileDescriptor writer;
  FileDescriptor reader;
};

Channel openChannel(const std::string& kind) {
  std::array<int, 2> ends{-1, -1};
  const bool isOpen = kind == "socket" ? socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends.data()) == 0
                                       : pipe2(ends.data(), O_CLOEXEC) == 0;
  if (!isOpen) std::exit(kUsage);
  return {FileDescriptor(ends[1]), FileDescriptor(ends[0])};
}

/// Closes the reader of the channel when the line that it is part of is formatted.
class ReaderCloser : public NSObject {
 public:
  explicit ReaderCloser(FileDescriptor& reader) : _reader(reader) {}
  Ref<NSString> description() const override {
    _reader.close();
    return "nobody reads this";
  }

 private:
  FileDescriptor& _reader;
};

void logToChannelThatCloses(const std::string& kind) {
  Channel channel = openChannel(kind);
  ZVLogf(channel.writer.get(), "%@", make<ReaderCloser>(channel.reader));
}

void readShort() {
  uint8_t* bytes = nullptr;
  uint64_t length = 0;
  // The kernel's files claim a page, and hold less.
  readFile("/sys/devices/system/cpu/online", &bytes, &length);
}

void writeShort() {
  const test::ScratchFolder folder;
  const std::string bytes(2000, 'x');
  const test::FileSizeLimit limit(1000);
  writeFile((folder / "file").c_str(), reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

void traceInterfaces() {
  const ZVComputerInfoManager manager;
  {
    const test::PretendedMachine bare;
    manager.figureFirstMacAddress();
  }
  const test::PretendedMachine machine(
      test::PretendedMachine::Files{{"sys/class/net/eth0/address", "0a:1b:fc:00:00:01\n"}});
  std::array<std::uint8_t, 6> address{};
  manager.getMACAddress({{"eth0"}, {"gone"}}, address.data(), address.size());
}

void readMissingProcessTable() {
  const test::PretendedMachine bare;
  processIdentifierOfTaskWithName("planner");
}

bool isBrokenPipe(int (*query)(sigset_t*)) {
  sigset_t signals;
  sigemptyset(&signals);
  return query(&signals) == 0 && sigismember(&signals, SIGPIPE) == 1;
}

int blockedSignals(sigset_t* signals) { return pthread_sigmask(SIG_BLOCK, nullptr, signals); }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4) return kUsage;
  const std::string kind = argv[1];
  const std::string state = argc == 4 ? argv[3] : "unblocked";
  const std::map<std::string, std::function<void()>> writers = {
      {"log", [] { NSLog("%@", "nobody reads this"); }},
      {"logf", [&] { logToChannelThatCloses(kind); }},
      {"short-read", readShort},
      {"short-write", writeShort},
      {"interfaces", traceInterfaces},
      {"process-table", readMissingProcessTable},
  };
  const auto writer = writers.find(argv[2]);
  if (writer == writers.end() || (kind != "pipe" && kind != "socket")) return kUsage;

  std::signal(SIGPIPE, SIG_DFL);
  if (state != "unblocked") {
    sigset_t brokenPipe;
    sigemptyset(&brokenPipe);
    sigaddset(&brokenPipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &brokenPipe, nullptr);
    if (state == "pending") raise(SIGPIPE);
  }
  Channel broken = openChannel(kind);
  if (dup2(broken.writer.get(), STDOUT_FILENO) < 0 || dup2(broken.writer.get(), STDERR_FILENO) < 0)
    return kUsage;
  broken.reader.close();

  writer->second();

  struct sigaction disposition{};
  sigaction(SIGPIPE, nullptr, &disposition);
  const bool isAsBefore = disposition.sa_handler == SIG_DFL &&
                          isBrokenPipe(blockedSignals) == (state != "unblocked") &&
                          isBrokenPipe(sigpending) == (state == "pending");
  return isAsBefore ? 0 : kSignalsChanged;
}

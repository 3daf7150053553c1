// Has the library write a line that nobody reads, with SIGPIPE at its default disposition: to its
// standard output and error, which are a pipe or a stream socket whose reader has gone, or, for
// "logf", to a channel of its own whose reader goes while the line is being formatted. A SIGPIPE
// that got through ends it with 141. It ends with 0 when it lives and finds SIGPIPE's disposition,
// its own mask and its pending signals as they were, and with 3 when they changed.
//
// The states "sent", "sent-unread" and "handler" give the host a handler that counts its SIGPIPEs,
// and a channel that is full, so that the line waits in its write. While it waits, another thread
// sends the process a SIGPIPE as another process would ("sent"), or has the host's SIGALRM handler
// write into a broken pipe of the host's own ("handler"), and then empties the channel, or closes
// its reader ("sent-unread"). The host must count that one SIGPIPE. "swapped" first logs a line to
// a regular file, and then has the broken channel put in its place.
// Usage: WriteWithoutReader pipe|socket log|logf|short-read|short-write|interfaces|process-table
//                           [unblocked|blocked|pending|sent|sent-unread|handler|swapped]

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <thread>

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

// What the host's handlers see and use.
volatile sig_atomic_t hostsBrokenPipes = 0;
std::atomic<bool> hasWrittenIntoOwnPipe = false;
int hostsOwnBrokenPipe = -1;

void countBrokenPipe(int) { hostsBrokenPipes = hostsBrokenPipes + 1; }

void writeIntoOwnBrokenPipe(int) {
  const int savedError = errno;
  [[maybe_unused]] const ssize_t written = write(hostsOwnBrokenPipe, "x", 1);
  hasWrittenIntoOwnPipe = true;
  errno = savedError;
}

void handle(int signal, void (*handler)(int)) {
  struct sigaction action{};
  action.sa_handler = handler;
  action.sa_flags = SA_RESTART;
  sigaction(signal, &action, nullptr);
}

void setNonBlocking(int descriptor, bool isNonBlocking) {
  const int flags = fcntl(descriptor, F_GETFL);
  fcntl(descriptor, F_SETFL, isNonBlocking ? flags | O_NONBLOCK : flags & ~O_NONBLOCK);
}

/// Fills the channel to the last byte, so that a line written to it waits.
void fill(const Channel& channel) {
  setNonBlocking(channel.writer.get(), true);
  const std::string chunk(4096, 'x');
  while (write(channel.writer.get(), chunk.data(), chunk.size()) > 0) {
  }
  while (write(channel.writer.get(), "x", 1) > 0) {
  }
  setNonBlocking(channel.writer.get(), false);
}

void empty(const Channel& channel) {
  setNonBlocking(channel.reader.get(), true);
  std::array<char, 1 << 16> buffer{};
  while (read(channel.reader.get(), buffer.data(), buffer.size()) > 0) {
  }
}

/// Waits until the thread waits in a write.
void waitUntilWriting(pid_t thread) {
  const std::string path = "/proc/self/task/" + std::to_string(thread) + "/syscall";
  while (!test::contentsOfFile(path).starts_with(std::to_string(SYS_write) + " ")) std::this_thread::yield();
}

/// Waits until the line of `writer` waits in its write, then does what `state` names while it waits,
/// and lets the write go on.
std::thread interveneWhileTheLineWaits(Channel& channel, const std::string& state) {
  const pid_t writer = gettid();
  const pthread_t writerThread = pthread_self();
  return std::thread([&channel, state, writer, writerThread] {
    // A signal sent to the process is left to the writer's thread.
    sigset_t own;
    sigemptyset(&own);
    sigaddset(&own, SIGPIPE);
    sigaddset(&own, SIGALRM);
    pthread_sigmask(SIG_BLOCK, &own, nullptr);
    waitUntilWriting(writer);
    if (state == "handler") {
      // The handler runs before the write returns, at the latest, and so while the line is written.
      pthread_kill(writerThread, SIGALRM);
    } else {
      kill(getpid(), SIGPIPE);
    }
    if (state == "sent-unread") {
      channel.reader.close();
    } else {
      empty(channel);
    }
  });
}

void logOnceToAFile() {
  const test::ScratchFolder folder;
  const FileDescriptor file = FileDescriptor::open(folder / "log", O_WRONLY | O_CREAT, 0600);
  if (!file || dup2(file.get(), STDERR_FILENO) < 0) std::exit(kUsage);
  NSLog("%@", "to a file");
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
  const std::set<std::string> states = {"unblocked",   "blocked", "pending", "sent",
                                        "sent-unread", "handler", "swapped"};
  if (writer == writers.end() || (kind != "pipe" && kind != "socket") || !states.contains(state))
    return kUsage;

  const std::set<std::string> intervening = {"sent", "sent-unread", "handler"};
  const bool intervenes = intervening.contains(state);
  if (intervenes) {
    handle(SIGPIPE, countBrokenPipe);
    handle(SIGALRM, writeIntoOwnBrokenPipe);
    static Channel own = openChannel("pipe");
    own.reader.close();
    hostsOwnBrokenPipe = own.writer.get();
  } else {
    std::signal(SIGPIPE, SIG_DFL);
  }
  if (state == "blocked" || state == "pending") {
    sigset_t brokenPipe;
    sigemptyset(&brokenPipe);
    sigaddset(&brokenPipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &brokenPipe, nullptr);
    if (state == "pending") raise(SIGPIPE);
  }
  if (state == "swapped") logOnceToAFile();
  Channel channel = openChannel(kind);
  std::thread intervention;
  if (intervenes) {
    fill(channel);
    intervention = interveneWhileTheLineWaits(channel, state);
  } else {
    channel.reader.close();
  }
  if (dup2(channel.writer.get(), STDOUT_FILENO) < 0 || dup2(channel.writer.get(), STDERR_FILENO) < 0)
    return kUsage;

  writer->second();
  if (intervention.joinable()) intervention.join();

  const bool isBlocked = state == "blocked" || state == "pending";
  struct sigaction disposition{};
  sigaction(SIGPIPE, nullptr, &disposition);
  const bool isAsBefore =
      disposition.sa_handler == (intervenes ? countBrokenPipe : SIG_DFL) &&
      isBrokenPipe(blockedSignals) == isBlocked && isBrokenPipe(sigpending) == (state == "pending") &&
      hostsBrokenPipes == (intervenes ? 1 : 0) && hasWrittenIntoOwnPipe == (state == "handler");
  return isAsBefore ? 0 : kSignalsChanged;
}

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <string>

#include "Benchmarks/Support/SetUp.h"
#include "Tests/Support/Environment.h"
#include "ZVFoundation/Platform/Files/FileDescriptor.h"
#include "ZVFoundation/Platform/Objects/NSLog.h"
#include "ZVFoundation/Source/Core/Runtime/ZVUtilities.h"

namespace zv {
namespace {

using bench::require;

const Ref<NSString> kCalendar = "Work";

/// The line that the log writes for the entry of `logEntry`, formatted as the log formats it.
std::string entryLine() {
  return logLineForMessage(
      NSString::stringWithFormat("Synchronised %d events of the calendar %@", 12, kCalendar));
}

void logEntry() { NSLog("Synchronised %d events of the calendar %@", 12, kCalendar); }

/// Standard error, where the log goes, is `descriptor` for as long as it lives.
class StandardErrorTo {
 public:
  explicit StandardErrorTo(int descriptor) { require(dup2(descriptor, STDERR_FILENO) >= 0); }
  StandardErrorTo(const StandardErrorTo&) = delete;
  StandardErrorTo& operator=(const StandardErrorTo&) = delete;
  ~StandardErrorTo() { dup2(_saved.get(), STDERR_FILENO); }

 private:
  FileDescriptor _saved{fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0)};
};

/// A new regular file, opened for writing, that the writing thread takes back to its start after
/// every few lines, so that the lines land in pages that the file already has. Were it to grow, the
/// figures would be those of finding room on the disk.
class ScratchFile {
 public:
  ScratchFile() : _file(FileDescriptor::open(_folder / "log", O_WRONLY | O_CREAT | O_TRUNC, 0600)) {
    require(static_cast<bool>(_file));
  }
  int get() const { return _file.get(); }
  void wrote() {
    if (++_lines % kLinesPerRewind == 0) require(lseek(_file.get(), 0, SEEK_SET) == 0);
  }

 private:
  static constexpr int kLinesPerRewind = 256;
  test::ScratchFolder _folder;
  FileDescriptor _file;
  int _lines = 0;
};

/// A pipe that the writing thread itself empties after every few lines, which it writes without
/// ever waiting. A reader of its own would make the figures those of waking it.
class DrainedPipe {
 public:
  DrainedPipe() {
    std::array<int, 2> ends{-1, -1};
    require(pipe2(ends.data(), O_CLOEXEC) == 0);
    _reader = FileDescriptor(ends[0]);
    _writer = FileDescriptor(ends[1]);
  }
  int get() const { return _writer.get(); }
  void wrote() {
    if (++_lines % kLinesPerDrain != 0) return;
    while (read(_reader.get(), _buffer.data(), _buffer.size()) == static_cast<ssize_t>(_buffer.size())) {
    }
  }

 private:
  // Well below what a pipe holds, 64 KiB.
  static constexpr int kLinesPerDrain = 256;
  FileDescriptor _reader;
  FileDescriptor _writer;
  std::array<char, 1 << 16> _buffer{};
  int _lines = 0;
};

template <class Descriptor>
void logToStandardError(benchmark::State& state) {
  Descriptor target;
  const StandardErrorTo redirect(target.get());
  for ([[maybe_unused]] auto iteration : state) {
    logEntry();
    target.wrote();
  }
}

void logfToFile(benchmark::State& state) {
  ScratchFile target;
  for ([[maybe_unused]] auto iteration : state) {
    ZVLogf(target.get(), "Synchronised %d events of the calendar %@", 12, kCalendar);
    target.wrote();
  }
}

void writeLine(int descriptor, const std::string& line) {
  require(write(descriptor, line.data(), line.size()) == static_cast<ssize_t>(line.size()));
}

/// Asks for the type alone of what the descriptor stands for, as a line must before it writes
/// without a guard.
void askType(int descriptor) {
  struct statx kind{};
  require(statx(descriptor, "", AT_EMPTY_PATH, STATX_TYPE, &kind) == 0 && S_ISREG(kind.stx_mode));
}

// The floors below format each line as the log does, and then make the fewest calls that give the
// log's guarantee, so that a row shows what a line costs over those calls. Against the calls alone,
// a row would be the cost of formatting over theirs, which the machine's load moves by more than a
// call costs.

/// A line to a file learns that the file cannot raise SIGPIPE, and writes. One that is dropped
/// unless its descriptor is writable at once learns that first.
template <bool kAsksReadiness>
void formatAndWriteToFile(benchmark::State& state) {
  ScratchFile target;
  for ([[maybe_unused]] auto iteration : state) {
    if constexpr (kAsksReadiness) {
      pollfd readiness{target.get(), POLLOUT, 0};
      require(poll(&readiness, 1, 0) == 1);
    }
    const std::string line = entryLine();
    askType(target.get());
    writeLine(target.get(), line);
    target.wrote();
  }
}

/// A line to a pipe blocks SIGPIPE on its thread, writes, and restores the mask.
void formatAndWriteWithBrokenPipeBlocked(benchmark::State& state) {
  DrainedPipe target;
  sigset_t brokenPipe;
  sigemptyset(&brokenPipe);
  sigaddset(&brokenPipe, SIGPIPE);
  for ([[maybe_unused]] auto iteration : state) {
    const std::string line = entryLine();
    sigset_t previous;
    pthread_sigmask(SIG_BLOCK, &brokenPipe, &previous);
    writeLine(target.get(), line);
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    target.wrote();
  }
}

// Each target misses when a line makes one call more than today, even one as cheap as `getppid`.
const bench::Ratio kToFile("Log: NSLog of a line to standard error on a regular file / its type and write",
                           1.09, logToStandardError<ScratchFile>, formatAndWriteToFile<false>);
// The line asks the type here too, which a pipe alone would not need, so that a file goes unguarded.
const bench::Ratio kToPipe(
    "Log: NSLog of a line to standard error on a drained pipe / a write, SIGPIPE blocked", 1.3,
    logToStandardError<DrainedPipe>, formatAndWriteWithBrokenPipeBlocked);
const bench::Ratio kLogfToFile("Log: ZVLogf of a line to a regular file / its readiness, type and write",
                               1.04, logfToFile, formatAndWriteToFile<true>);

}  // namespace
}  // namespace zv

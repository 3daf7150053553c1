#include <fcntl.h>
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

/// The line that the log writes for the entry of `logEntry`, for the floor to write.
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

/// A new regular file, opened for writing.
class ScratchFile {
 public:
  ScratchFile() : _file(FileDescriptor::open(_folder / "log", O_WRONLY | O_CREAT | O_TRUNC, 0600)) {
    require(static_cast<bool>(_file));
  }
  int get() const { return _file.get(); }
  void wrote() {}

 private:
  test::ScratchFolder _folder;
  FileDescriptor _file;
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
  const ScratchFile target;
  for ([[maybe_unused]] auto iteration : state) {
    ZVLogf(target.get(), "Synchronised %d events of the calendar %@", 12, kCalendar);
  }
}

template <class Descriptor>
void writeBareLine(benchmark::State& state) {
  Descriptor target;
  const std::string line = entryLine();
  for ([[maybe_unused]] auto iteration : state) {
    require(write(target.get(), line.data(), line.size()) == static_cast<ssize_t>(line.size()));
    target.wrote();
  }
}

// A line to a file or a terminal may make one call beside its write, as it cannot raise SIGPIPE.
const bench::Ratio kToFile(
    "Log: NSLog of a line to standard error on a regular file / a bare write of the line", 6,
    logToStandardError<ScratchFile>, writeBareLine<ScratchFile>);
// A line to a pipe is guarded against SIGPIPE, which costs it three calls beside its write.
const bench::Ratio kToPipe(
    "Log: NSLog of a line to standard error on a drained pipe / a bare write of the line", 12,
    logToStandardError<DrainedPipe>, writeBareLine<DrainedPipe>);
const bench::Ratio kLogfToFile("Log: ZVLogf of a line to a regular file / a bare write of the line", 7,
                               logfToFile, writeBareLine<ScratchFile>);

}  // namespace
}  // namespace zv

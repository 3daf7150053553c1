#pragma once

#include <signal.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <optional>
#include <string_view>

namespace zv {

/// While it lives, a write of this thread into a pipe or socket that nobody reads fails with `EPIPE`
/// and does not end the process by SIGPIPE. The host's signal dispositions and the flags of the
/// descriptor stay as they are: SIGPIPE is blocked on this thread alone, and the thread's mask is
/// restored. Only the SIGPIPE that a write of the guard's own raised is taken back, and only when
/// the guard is told of that write with `noteWrite`. Any other stays pending, and is delivered when
/// the mask is restored: one that was pending before, one that was sent to the process, as by
/// `kill`, and one that came to this thread while no write of the guard failed. Keeps `errno`.
///
/// The kernel holds at most one pending SIGPIPE for the process and one for each thread, however
/// many are sent: one that came to this thread alone while the guard lived (from `pthread_kill`, or
/// from a host's handler that wrote into a broken pipe of its own) is one signal with that of a
/// write of the guard that failed, and is taken back with it.
class QuietBrokenPipe {
 public:
  QuietBrokenPipe();
  ~QuietBrokenPipe();
  QuietBrokenPipe(const QuietBrokenPipe&) = delete;
  QuietBrokenPipe& operator=(const QuietBrokenPipe&) = delete;

  /// Tells of a write made under the guard, right after it, while `errno` holds its reason when it
  /// failed.
  void noteWrite(bool failed) { _raisedBrokenPipe = _raisedBrokenPipe || (failed && errno == EPIPE); }

 private:
  sigset_t _previousMask{};
  bool _wasBlocked = false;
  bool _wasPending = false;
  bool _raisedBrokenPipe = false;
};

/// The type of what `descriptor` stands for, as `S_ISFIFO` and its kin read it; nothing when it
/// cannot be told. Only the type is asked for: once a file's times have been asked for, the kernel
/// gives its next write a finer time stamp, and stores it, which would cost a log line more than
/// the question.
std::optional<mode_t> typeOfDescriptor(int descriptor);

/// Writes `text` to a stream that the host shares with the library, such as standard error, and
/// flushes it, so that the write itself happens now. Text that nobody reads is dropped. A stream
/// on a pipe or a socket, or on a descriptor that cannot be told, is written under a
/// `QuietBrokenPipe`; one on a file, a terminal or a device, which cannot raise SIGPIPE, is written
/// plainly, as a guard would cost it more calls than its write. Which it is, is asked for each
/// text, so that a descriptor that the host put in the place of the stream's between two texts is
/// seen. One that another thread puts there while a text is written, after the question and
/// before the write, is not: if it is a pipe or a socket that nobody reads, the write raises the
/// host's SIGPIPE. Keeps `errno`.
void writeToSharedStream(std::FILE* stream, std::string_view text);

}  // namespace zv

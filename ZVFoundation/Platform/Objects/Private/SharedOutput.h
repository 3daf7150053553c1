#pragma once

#include <signal.h>

#include <cstdio>
#include <string_view>

namespace zv {

/// While it lives, a write of this thread into a pipe or socket that nobody reads fails with `EPIPE`
/// and does not end the process by SIGPIPE. The host's signal dispositions and the flags of the
/// descriptor stay as they are: SIGPIPE is blocked on this thread alone, one that the writes raised
/// is taken back, and the thread's mask is restored. A SIGPIPE that was pending before is the host's,
/// and is left pending. Keeps `errno`.
class QuietBrokenPipe {
 public:
  QuietBrokenPipe();
  ~QuietBrokenPipe();
  QuietBrokenPipe(const QuietBrokenPipe&) = delete;
  QuietBrokenPipe& operator=(const QuietBrokenPipe&) = delete;

 private:
  sigset_t _previousMask{};
  bool _wasPending = false;
};

/// Writes `text` to a stream that the host shares with the library, such as standard error, and
/// flushes it, so that the write itself happens now, under a `QuietBrokenPipe`. Text that nobody
/// reads is dropped.
void writeToSharedStream(std::FILE* stream, std::string_view text);

}  // namespace zv

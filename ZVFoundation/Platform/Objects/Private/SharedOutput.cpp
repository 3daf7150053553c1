#include "ZVFoundation/Platform/Objects/Private/SharedOutput.h"

#include <pthread.h>

#include <cerrno>
#include <ctime>

namespace zv {
namespace {

sigset_t brokenPipeOnly() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGPIPE);
  return signals;
}

bool isBrokenPipePending() {
  sigset_t pending;
  sigemptyset(&pending);
  return sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;
}

/// Whether all of `text` went out. `errno` holds the reason when it did not.
bool writeAndFlush(std::FILE* stream, std::string_view text) {
  errno = 0;
  const bool wrote = std::fwrite(text.data(), 1, text.size(), stream) == text.size();
  return std::fflush(stream) == 0 && wrote;
}

}  // namespace

QuietBrokenPipe::QuietBrokenPipe() {
  const int savedError = errno;
  const sigset_t signals = brokenPipeOnly();
  pthread_sigmask(SIG_BLOCK, &signals, &_previousMask);
  _wasPending = isBrokenPipePending();
  errno = savedError;
}

QuietBrokenPipe::~QuietBrokenPipe() {
  const int savedError = errno;
  if (_raisedBrokenPipe && !_wasPending) {
    // The kernel raised it on this thread, and a thread's own pending signals are taken before the
    // process's: one sent to the process stays.
    const sigset_t signals = brokenPipeOnly();
    const timespec now{};
    while (sigtimedwait(&signals, nullptr, &now) < 0 && errno == EINTR) {
    }
  }
  pthread_sigmask(SIG_SETMASK, &_previousMask, nullptr);
  errno = savedError;
}

void writeToSharedStream(std::FILE* stream, std::string_view text) {
  const int savedError = errno;
  {
    QuietBrokenPipe quiet;
    quiet.noteWrite(!writeAndFlush(stream, text));
  }
  errno = savedError;
}

}  // namespace zv

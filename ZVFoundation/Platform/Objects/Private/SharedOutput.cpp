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
  if (!_wasPending) {
    // The kernel raises SIGPIPE on the writing thread, where it waits, blocked, to be taken back.
    const sigset_t signals = brokenPipeOnly();
    const timespec now{};
    while (sigtimedwait(&signals, nullptr, &now) < 0 && errno == EINTR) {
    }
  }
  pthread_sigmask(SIG_SETMASK, &_previousMask, nullptr);
  errno = savedError;
}

void writeToSharedStream(std::FILE* stream, std::string_view text) {
  const QuietBrokenPipe quiet;
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fflush(stream);
}

}  // namespace zv

#include "ZVFoundation/Platform/Objects/Private/SharedOutput.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>

#include <cerrno>
#include <ctime>

#include "ZVFoundation/Platform/Scheduling/Private/CancellationHeldOff.h"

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

/// A pipe or a socket raises SIGPIPE when nobody reads it; a file, a terminal or a device does not.
/// A stream without a descriptor of its own may write anywhere.
bool canRaiseBrokenPipe(std::FILE* stream) {
  const auto type = typeOfDescriptor(fileno(stream));
  return !type || S_ISFIFO(*type) || S_ISSOCK(*type);
}

/// Whether all of `text` went out. `errno` holds the reason when it did not.
bool writeAndFlush(std::FILE* stream, std::string_view text) {
  errno = 0;
  const bool wrote = std::fwrite(text.data(), 1, text.size(), stream) == text.size();
  return std::fflush(stream) == 0 && wrote;
}

}  // namespace

std::optional<mode_t> typeOfDescriptor(int descriptor) {
  struct statx kind{};
  if (descriptor < 0 || statx(descriptor, "", AT_EMPTY_PATH, STATX_TYPE, &kind) != 0 ||
      (kind.stx_mask & STATX_TYPE) == 0) {
    return std::nullopt;
  }
  return kind.stx_mode & S_IFMT;
}

QuietBrokenPipe::QuietBrokenPipe() {
  const int savedError = errno;
  const sigset_t signals = brokenPipeOnly();
  pthread_sigmask(SIG_BLOCK, &signals, &_previousMask);
  _wasBlocked = sigismember(&_previousMask, SIGPIPE) == 1;
  // Only a signal that the thread blocks waits, pending, for it: any other has been delivered.
  _wasPending = _wasBlocked && isBrokenPipePending();
  errno = savedError;
}

QuietBrokenPipe::~QuietBrokenPipe() {
  const int savedError = errno;
  if (_raisedBrokenPipe && !_wasPending) {
    // The kernel raised it on this thread, and a thread's own pending signals are taken before the
    // process's: one sent to the process stays. The wait, though it never waits, is a cancellation
    // point, which a destructor must not be.
    const sigset_t signals = brokenPipeOnly();
    const timespec now{};
    const CancellationHeldOff heldOff;
    while (sigtimedwait(&signals, nullptr, &now) < 0 && errno == EINTR) {
    }
  }
  if (!_wasBlocked) pthread_sigmask(SIG_SETMASK, &_previousMask, nullptr);
  errno = savedError;
}

void writeToSharedStream(std::FILE* stream, std::string_view text) {
  const int savedError = errno;
  if (canRaiseBrokenPipe(stream)) {
    QuietBrokenPipe quiet;
    quiet.noteWrite(!writeAndFlush(stream, text));
  } else {
    writeAndFlush(stream, text);
  }
  errno = savedError;
}

}  // namespace zv

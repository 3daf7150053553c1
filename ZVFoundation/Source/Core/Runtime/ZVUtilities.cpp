#include "ZVFoundation/Source/Core/Runtime/ZVUtilities.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <string>

#include "ZVFoundation/Platform/Files/FileDescriptor.h"
#include "ZVFoundation/Platform/Files/UserFolders.h"
#include "ZVFoundation/Platform/Machine/NSProcessInfo.h"
#include "ZVFoundation/Platform/Machine/Private/OwnProcess.h"
#include "ZVFoundation/Platform/Objects/NSLog.h"
#include "ZVFoundation/Platform/Objects/Private/SharedOutput.h"
#include "ZVFoundation/Source/Core/Files/NSFileManager+ZVExtensions.h"
#include "ZVFoundation/Source/Core/Text/NSString+ZVExtensions.h"

namespace zv {
namespace {

/// The most that the pipe behind `descriptor` takes at once, its capacity less what it holds; 0
/// when that cannot be told. Less may fit, as the kernel keeps a pipe's bytes in pages, so that a
/// line longer than `PIPE_BUF` can still be cut short.
std::size_t roomInPipe(int descriptor) {
  const int capacity = fcntl(descriptor, F_GETPIPE_SZ);
  int held = 0;
  if (capacity < 0 || ioctl(descriptor, FIONREAD, &held) != 0 || held > capacity) return 0;
  return static_cast<std::size_t>(capacity - held);
}

/// Writes what the pipe takes now, leaving alone the flags of a descriptor that others share: the
/// call itself asks not to wait, or, where the kernel does not let it on a pipe, a description of
/// the same pipe that is the log's own does not block. When neither can be had, as on such a
/// kernel for another user's pipe, nothing is written. Up to `PIPE_BUF` bytes go whole or not at
/// all. Whether the write failed; `errno` then tells why.
bool writeToPipeWithoutWaiting(int descriptor, std::string_view bytes) {
  iovec vector{const_cast<char*>(bytes.data()), bytes.size()};
  if (pwritev2(descriptor, &vector, 1, -1, RWF_NOWAIT) >= 0) return false;
  if (errno != EOPNOTSUPP) return true;
  const auto own = FileDescriptor::open("/proc/self/fd/" + std::to_string(descriptor), O_WRONLY | O_NONBLOCK);
  return !own || write(own.get(), bytes.data(), bytes.size()) < 0;
}

}  // namespace

Ref<NSString> ZVTemporaryDirectory() {
  const NSFileManager files;
  // One at a time, since asking for a folder may make it.
  const std::function<Ref<NSString>()> candidates[] = {
      NSTemporaryDirectory,
      [&] { return findSystemFolderType(files, kTemporaryFolderType, kLocalDomain); },
      [&] { return findSystemFolderType(files, kTemporaryFolderType, kSystemDomain); },
      [] { return NSProcessInfo::processInfo().environmentVariable("TMPDIR"); },
      [] { return stringWithFileSystemRepresentation("/var/tmp/"); },
  };
  for (const auto& candidate : candidates) {
    Ref<NSString> path = candidate();
    if (files.fileExistsAtPath(path) && files.isWritableFileAtPath(path)) return path;
  }
  return "/tmp";
}

NSUInteger ZVThreadIDForThread(pthread_t thread) {
  const auto threads = threadsOfOwnProcess();
  if (!threads) return ~NSUInteger{0};
  const auto position = std::find(threads->begin(), threads->end(), kernelIDOfThread(thread));
  return position == threads->end() ? NSNotFound : static_cast<NSUInteger>(position - threads->begin());
}

void ZVLogfv(int descriptor, const Ref<NSString>& format, FormatArguments arguments) {
  // Any other answer is an error, such as a pipe without a reader, whose write would raise SIGPIPE.
  pollfd readiness{descriptor, POLLOUT, 0};
  if (poll(&readiness, 1, 0) != 1 || readiness.revents != POLLOUT) return;
  const auto type = typeOfDescriptor(descriptor);
  if (!type) return;
  const std::string line = logLineForMessage(formatString(format, arguments));
  // One call, so that the lines of several threads stay whole. What it leaves over is dropped.
  if (S_ISSOCK(*type)) {
    [[maybe_unused]] const ssize_t sent =
        send(descriptor, line.data(), line.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
  } else if (S_ISFIFO(*type)) {
    // The reader may have gone since the poll, and a write to a pipe cannot be told not to signal.
    QuietBrokenPipe quiet;
    if (line.size() <= roomInPipe(descriptor)) quiet.noteWrite(writeToPipeWithoutWaiting(descriptor, line));
  } else {
    // A file or a terminal takes the line without waiting for a reader.
    [[maybe_unused]] const ssize_t written = write(descriptor, line.data(), line.size());
  }
}

bool ZVIsImageWithPathLoaded(const char* path) { return path && hasLoadedImage(path); }

}  // namespace zv

#include "ZVFoundation/Source/Core/Runtime/ZVUtilities.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <functional>

#include "ZVFoundation/Platform/Files/UserFolders.h"
#include "ZVFoundation/Platform/Machine/NSProcessInfo.h"
#include "ZVFoundation/Platform/Machine/Private/OwnProcess.h"
#include "ZVFoundation/Platform/Objects/NSLog.h"
#include "ZVFoundation/Source/Core/Files/NSFileManager+ZVExtensions.h"
#include "ZVFoundation/Source/Core/Text/NSString+ZVExtensions.h"

namespace zv {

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
  const std::string line = logLineForMessage(formatString(format, arguments));
  // One write, so that the lines of several threads stay whole. What it leaves over is dropped.
  [[maybe_unused]] const ssize_t written = write(descriptor, line.data(), line.size());
}

bool ZVIsImageWithPathLoaded(const char* path) { return path && hasLoadedImage(path); }

}  // namespace zv

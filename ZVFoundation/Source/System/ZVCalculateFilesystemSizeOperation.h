#pragma once

#include <atomic>

#include "ZVFoundation/Platform/Files/NSFileManager.h"
#include "ZVFoundation/Platform/Scheduling/NSOperation.h"
#include "ZVFoundation/Platform/Values/NSURL.h"

namespace zv {

/// The length in bytes of a file, or of all the files below a folder. Inside the folder a link to a
/// file counts its own length, and any other link nothing. What is missing or unreadable counts as 0.
/// The whole result is 0 once `operation`, which may be nil, is cancelled.
ZV_EXPORT NSUInteger ZVCFSOCRecursivelyCalculateSize(const NSFileManager& fileManager,
                                                     const Ref<NSString>& path,
                                                     const Ref<NSOperation>& operation);

/// Runs `ZVCFSOCRecursivelyCalculateSize` on an operation queue of the host's choice.
class ZV_EXPORT ZVCalculateFilesystemSizeOperation : public NSOperation {
 public:
  ZVCalculateFilesystemSizeOperation() = delete;
  /// Anything but a file URL fails an assertion.
  explicit ZVCalculateFilesystemSizeOperation(Ref<NSURL> url);

  const Ref<NSURL>& URL() const { return _url; }
  /// 0 until the operation has run, and when it was cancelled first. Any thread may ask.
  NSUInteger filesystemSize() const { return _filesystemSize; }

  void main() override;

 private:
  const Ref<NSURL> _url;
  std::atomic<NSUInteger> _filesystemSize = 0;
};

}  // namespace zv

#pragma once

#include <mutex>
#include <unordered_map>

#include "ZVFoundation/Platform/Objects/Immortal.h"
#include "ZVFoundation/Source/Network/ZVDAVWriteOperation.h"

namespace zv {

/// Runs every write and upload in the background. Those whose URLs have the same parent collection
/// run one at a time, in the order in which they were added, whether or not one of them fails; those
/// of different parents run side by side. Any thread may use it.
///
/// A collection and its members have different parents: wait until a new collection has been made
/// before writing into it.
class ZV_EXPORT ZVDAVWriteOperationQueue : public NSObject {
 public:
  static ZVDAVWriteOperationQueue& sharedQueue();

  /// Queues a `ZVDAVWriteOperation`. A nil URL fails an assertion.
  void doOperation(ZVDAVWriteType type, const Ref<NSString>& xmlHTTPRequest, const Ref<NSURL>& url,
                   const Ref<NSString>& user, const Ref<NSString>& password,
                   const Ref<ZVDAVWriteOperationQueueDelegate>& delegate,
                   const Ref<NSObject>& representedObject = nullptr);

  /// `url` is that of the resource which the operation writes. Nil for either fails an assertion.
  void addOperation(const Ref<NSOperation>& operation, const Ref<NSURL>& url);

  /// True while an operation is running or waiting. `parentURL` is the collection itself, spelled as
  /// in its members' URLs and ending with a slash.
  bool isWritingToParentURL(const Ref<NSURL>& parentURL) const;

  /// Drops the operations that have not started, without a word to their delegates.
  void cancelAllOperationsForParentURL(const Ref<NSURL>& parentURL);

 private:
  friend class Immortal<ZVDAVWriteOperationQueue>;

  ZVDAVWriteOperationQueue() = default;

  Ref<NSOperationQueue> queueForParentURL(const Ref<NSURL>& parentURL) const;

  mutable std::mutex _mutex;
  std::unordered_map<Ref<NSURL>, Ref<NSOperationQueue>, ObjectHash, ObjectEqual> _uploadQueues;
};

}  // namespace zv

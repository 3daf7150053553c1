/*
 * Sorts operations into serial queues, one for each parent URL, so that writes under one parent
 * run in turn. Adding finds or creates the queue under a mutex, while asking and cancelling only
 * look it up. A queue stays in the map once it is made.
 */
#include "ZVFoundation/Source/Network/ZVDAVWriteOperationQueue.h"

#include "ZVFoundation/Platform/Objects/NSException.h"
#include "ZVFoundation/Source/Core/Files/NSURL+ZVExtensions.h"

namespace zv {

ZVDAVWriteOperationQueue& ZVDAVWriteOperationQueue::sharedQueue() {
  static Immortal<ZVDAVWriteOperationQueue> queue;
  return *queue;
}

void ZVDAVWriteOperationQueue::doOperation(ZVDAVWriteType type, const Ref<NSString>& xmlHTTPRequest,
                                           const Ref<NSURL>& url, const Ref<NSString>& user,
                                           const Ref<NSString>& password,
                                           const Ref<ZVDAVWriteOperationQueueDelegate>& delegate,
                                           const Ref<NSObject>& representedObject) {
  addOperation(
      make<ZVDAVWriteOperation>(type, url, xmlHTTPRequest, user, password, delegate, representedObject), url);
}

void ZVDAVWriteOperationQueue::addOperation(const Ref<NSOperation>& operation, const Ref<NSURL>& url) {
  NSParameterAssert(operation, "op");
  NSParameterAssert(url, "url");
  // /cal/a.ics and /cal/b.ics both give /cal/ and share a queue, whereas /cal/ itself is queued
  // under its own parent.
  const Ref<NSURL> parentURL = URLByDeletingLastPathComponent(url);

  // Held until the operation is added, so that two threads cannot each make a queue for the same
  // parent.
  const std::lock_guard lock(_mutex);
  Ref<NSOperationQueue>& queue = _uploadQueues[parentURL];
  if (!queue) {
    queue = make<NSOperationQueue>();
    queue->setMaxConcurrentOperationCount(1);
  }
  queue->addOperation(operation);
}

bool ZVDAVWriteOperationQueue::isWritingToParentURL(const Ref<NSURL>& parentURL) const {
  const Ref<NSOperationQueue> queue = queueForParentURL(parentURL);
  return queue && queue->operations()->count() > 0;
}

void ZVDAVWriteOperationQueue::cancelAllOperationsForParentURL(const Ref<NSURL>& parentURL) {
  if (const Ref<NSOperationQueue> queue = queueForParentURL(parentURL)) queue->cancelAllOperations();
}

Ref<NSOperationQueue> ZVDAVWriteOperationQueue::queueForParentURL(const Ref<NSURL>& parentURL) const {
  const std::lock_guard lock(_mutex);
  // Unlike operator[], find leaves no empty entry behind for a parent that has no queue.
  const auto found = _uploadQueues.find(parentURL);
  return found == _uploadQueues.end() ? nullptr : found->second;
}

}  // namespace zv

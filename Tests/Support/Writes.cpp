/*
 * Records delegate calls of uploads and writes as plain values, and controls when the shared write
 * queue makes progress. Each callback checks its thread before it records, so a call from
 * elsewhere raises instead of racing with the test that reads the fields. A HeldQueue blocks
 * writes with an operation that waits on a promise; finishWrites runs the loop until the queue is
 * idle for the parent folder.
 */
#include "Tests/Support/Writes.h"

#include "Tests/Support/Doubles.h"
#include "ZVFoundation/Platform/Objects/NSException.h"
#include "ZVFoundation/Platform/Scheduling/NSThread.h"
#include "ZVFoundation/Source/Core/Files/NSURL+ZVExtensions.h"

namespace zv::test {
namespace {

void checkMainThread() { NSAssert(NSThread::isMainThread(), "A delegate was called off the main thread"); }

}  // namespace

void UploadRecorder::note(std::string_view event) {
  checkMainThread();
  events.append(events.empty() ? "" : " ").append(event);
}

void UploadRecorder::uploadDidBegin(const Ref<ZVURLUpload>&) { note("begin"); }

void UploadRecorder::uploadDidSendDataOfLength(const Ref<ZVURLUpload>& upload, std::uint64_t length) {
  checkMainThread();
  // The lengths are unsigned, so a difference below zero shows up as a huge count: 3 - 5 gives
  // 2^64 - 2, far above the size of a file.
  NSAssert(length <= upload->fileSize(), "A count of %llu bytes has wrapped", length);
  bytesSent += length;
}

void UploadRecorder::uploadDidFinish(const Ref<ZVURLUpload>&) { note("finish"); }

void UploadRecorder::uploadDidFailWithError(const Ref<ZVURLUpload>&, const Ref<NSError>& failure) {
  note("fail");
  error = failure;
}

void WriteRecorder::operationWasCompletedWithNewEntityTag(ZVDAVWriteType type, const Ref<NSString>& entityTag,
                                                          const Ref<NSURL>& url,
                                                          const Ref<NSObject>& object) {
  checkMainThread();
  outcomes.push_back({true, type, entityTag, nullptr, url, object});
}

void WriteRecorder::operationDidFailWithError(ZVDAVWriteType type, const Ref<NSError>& error,
                                              const Ref<NSURL>& url, const Ref<NSObject>& object) {
  checkMainThread();
  outcomes.push_back({false, type, nullptr, error, url, object});
}

HeldQueue::HeldQueue(const Ref<NSURL>& url) {
  // The closure owns its share of the future and doesn't refer to the HeldQueue. Destroying an
  // unreleased promise also makes the future ready, with an error that wait(), unlike get(), does
  // not throw.
  const auto hold = [released = _release.get_future().share()] { released.wait(); };
  ZVDAVWriteOperationQueue::sharedQueue().addOperation(make<NSInvocationOperation>(hold), url);
}

void finishWrites(const Ref<NSURL>& url) {
  const Ref<NSURL> parent = URLByDeletingLastPathComponent(url);
  const bool isDone =
      runUntil([&] { return !ZVDAVWriteOperationQueue::sharedQueue().isWritingToParentURL(parent); });
  NSAssert(isDone, "The writes to %@ did not end", parent);
  // The queue can be idle while its last delegate calls are still pending, so they are run before
  // a test reads its recorder.
  runPendingCalls();
}

}  // namespace zv::test

#pragma once

#include <cstdint>
#include <future>
#include <string>
#include <vector>

#include "ZVFoundation/Source/Network/ZVDAVWriteOperationQueue.h"
#include "ZVFoundation/Source/Network/ZVURLUpload.h"

namespace zv::test {

/// Notes what it is told about one upload, and throws if that is not on the main thread.
class UploadRecorder : public NSObject, public ZVURLUploadDelegate {
 public:
  /// "begin", "finish" and "fail", joined by spaces.
  std::string events;
  std::uint64_t bytesSent = 0;
  Ref<NSError> error;

 private:
  void uploadDidBegin(const Ref<ZVURLUpload>& upload) override;
  void uploadDidSendDataOfLength(const Ref<ZVURLUpload>& upload, std::uint64_t length) override;
  void uploadDidFinish(const Ref<ZVURLUpload>& upload) override;
  void uploadDidFailWithError(const Ref<ZVURLUpload>& upload, const Ref<NSError>& failure) override;
  void note(std::string_view event);
};

/// Notes how writes end, and throws if it is not told on the main thread.
class WriteRecorder : public NSObject, public ZVDAVWriteOperationQueueDelegate {
 public:
  struct Outcome {
    bool succeeded;
    ZVDAVWriteType type;
    Ref<NSString> entityTag;
    Ref<NSError> error;
    Ref<NSURL> url;
    Ref<NSObject> representedObject;
  };

  std::vector<Outcome> outcomes;

 private:
  void operationWasCompletedWithNewEntityTag(ZVDAVWriteType type, const Ref<NSString>& entityTag,
                                             const Ref<NSURL>& url, const Ref<NSObject>& object) override;
  void operationDidFailWithError(ZVDAVWriteType type, const Ref<NSError>& error, const Ref<NSURL>& url,
                                 const Ref<NSObject>& object) override;
};

/// Holds up the writes to `url` and its siblings, from when it is made until it is released or freed.
class HeldQueue {
 public:
  explicit HeldQueue(const Ref<NSURL>& url);

  void release() { _release.set_value(); }

 private:
  std::promise<void> _release;
};

/// Waits until nothing is queued for `url` and its siblings, and delivers the delegate calls that are due.
void finishWrites(const Ref<NSURL>& url);

}  // namespace zv::test

#include "ZVFoundation/Source/Core/Runtime/ZVBackgroundPropertyListDownloader.h"

#include "ZVFoundation/Platform/Formats/NSPropertyListSerialization.h"
#include "ZVFoundation/Platform/Objects/NSLog.h"

namespace zv {
namespace {

constexpr NSTimeInterval kTimeout = 60;

}  // namespace

ZVBackgroundPropertyListDownloader::ZVBackgroundPropertyListDownloader(Ref<NSURL> url,
                                                                       const Ref<NSObject>& target,
                                                                       Selector selector, void* contextInfo,
                                                                       DesiredClass desiredFinalObjectClass,
                                                                       bool finalObjectShouldBeMutable)
    : _url(std::move(url)),
      _nonretainedTarget(target),
      _doneSelector(std::move(selector)),
      _contextInfo(contextInfo),
      _desiredFinalObjectClass(desiredFinalObjectClass),
      _finishedObjectShouldBeMutable(finalObjectShouldBeMutable) {
  if (target) _doneSelector.checkCall(target, _url, Ref<NSObject>(), _contextInfo);
}

void ZVBackgroundPropertyListDownloader::beginDownload() {
  NSURLConnection::connectionWithRequest(NSURLRequest::requestWithURL(_url, kTimeout), this);
}

void ZVBackgroundPropertyListDownloader::callTargetWithFinalObject(const Ref<NSObject>& object) const {
  if (const auto target = _nonretainedTarget.lock()) _doneSelector.sendTo(target, _url, object, _contextInfo);
}

void ZVBackgroundPropertyListDownloader::connectionDidReceiveData(const Ref<NSURLConnection>&,
                                                                  const Ref<NSData>& data) {
  _downloadedData->appendData(data);
}

void ZVBackgroundPropertyListDownloader::connectionDidFinishLoading(const Ref<NSURLConnection>&) {
  callTargetWithFinalObject(finalObject());
}

void ZVBackgroundPropertyListDownloader::connectionDidFailWithError(const Ref<NSURLConnection>&,
                                                                    const Ref<NSError>& error) {
  NSLog("URL download failed: %@", error->localizedDescription());
  callTargetWithFinalObject(nullptr);
}

Ref<NSObject> ZVBackgroundPropertyListDownloader::finalObject() const {
  Ref<NSError> error;
  auto object = NSPropertyListSerialization::propertyListFromData(
      _downloadedData,
      _finishedObjectShouldBeMutable ? NSPropertyListMutableContainers : NSPropertyListImmutable, &error);
  if (!object) {
    NSLog("Couldn't convert plist data into object: %@", error->localizedDescription());
    return nullptr;
  }
  if (!_desiredFinalObjectClass.includes(object)) {
    NSLog("Final downloaded object is of class %@, but we wanted something like the class %@",
          object->className(), nameOfClass(*_desiredFinalObjectClass.type));
    return nullptr;
  }
  return object;
}

}  // namespace zv

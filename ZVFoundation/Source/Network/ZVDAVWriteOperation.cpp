/*
 * Performs one WebDAV write through the shared manager and reports how it ended. The write runs on
 * the thread that executes the operation; its result, entity tag and error are then carried to the
 * main thread, where the delegate hears of either success or failure.
 */
#include "ZVFoundation/Source/Network/ZVDAVWriteOperation.h"

#include <utility>

#include "ZVFoundation/Platform/Objects/NSException.h"
#include "ZVFoundation/Platform/Scheduling/NSThread.h"
#include "ZVFoundation/Source/Network/ZVDAVManager.h"

namespace zv {

ZVDAVWriteOperation::ZVDAVWriteOperation(ZVDAVWriteType type, Ref<NSURL> url, Ref<NSString> xmlHTTPRequest,
                                         Ref<NSString> username, Ref<NSString> password,
                                         Ref<ZVDAVWriteOperationQueueDelegate> delegate,
                                         Ref<NSObject> representedObject)
    : _type(type),
      _url(std::move(url)),
      _xmlHTTPRequest(std::move(xmlHTTPRequest)),
      _username(std::move(username)),
      _password(std::move(password)),
      _delegate(std::move(delegate)),
      _representedObject(std::move(representedObject)) {}

void ZVDAVWriteOperation::main() {
  NSParameterAssert(_url, "_url");
  Ref<NSString> entityTag;
  Ref<NSError> error;
  const bool succeeded = write(&entityTag, &error);
  // Without a delegate the write has still been attempted; only its outcome is dropped.
  if (!_delegate) return;

  // The host's objects go with the call, so that it is the main thread that lets go of them.
  performOnMainThread([delegate = std::move(_delegate), object = std::move(_representedObject), type = _type,
                       url = _url, succeeded, entityTag, error] {
    // Works on captured values and does not touch the operation, which may be gone by the time
    // this runs.
    if (succeeded) {
      delegate->operationWasCompletedWithNewEntityTag(type, entityTag, url, object);
    } else {
      delegate->operationDidFailWithError(type, error, url, object);
    }
  });
}

// The manager reports success as a non-null result for two types and as a bool for the other two;
// both become one bool here.
bool ZVDAVWriteOperation::write(Ref<NSString>* entityTag, Ref<NSError>* error) const {
  ZVDAVManager& manager = ZVDAVManager::sharedManager();
  switch (_type) {
    case ZVDAVWriteType::setProperties:
      return manager.setPropertiesAtURL(_url, _xmlHTTPRequest, _username, _password, entityTag, error) !=
             nullptr;
    case ZVDAVWriteType::createDirectory:
      return manager.createDirectoryAtURL(_url, _xmlHTTPRequest, _username, _password, entityTag, error);
    case ZVDAVWriteType::makeCalendar:
      return manager.makeCalendarAtURL(_url, _xmlHTTPRequest, _username, _password, entityTag, error) !=
             nullptr;
    case ZVDAVWriteType::deleteFile:
      return manager.deleteFileAtURL(_url, _username, _password, error);
  }
  // Reached only by a value outside the enumeration, since each case returns.
  return false;
}

}  // namespace zv

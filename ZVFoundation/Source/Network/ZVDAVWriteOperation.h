#pragma once

#include <cstdint>

#include "ZVFoundation/Platform/Objects/NSError.h"
#include "ZVFoundation/Platform/Scheduling/NSOperation.h"
#include "ZVFoundation/Platform/Values/NSURL.h"

namespace zv {

/// A write of any other value sends nothing, and fails with a nil error.
enum class ZVDAVWriteType : std::int32_t {
  setProperties = 0,
  /// With a body, this needs a server that offers the extended MKCOL.
  createDirectory = 1,
  makeCalendar = 2,
  deleteFile = 3,
};

/// Hears how a write ended: once, on the main thread, in the order in which writes end.
class ZV_EXPORT ZVDAVWriteOperationQueueDelegate {
 public:
  /// The entity tag is nil for a delete, for a collection made without a body, and when the server
  /// gave none.
  virtual void operationWasCompletedWithNewEntityTag(ZVDAVWriteType /*type*/,
                                                     const Ref<NSString>& /*entityTag*/,
                                                     const Ref<NSURL>& /*url*/,
                                                     const Ref<NSObject>& /*representedObject*/) {}
  virtual void operationDidFailWithError(ZVDAVWriteType /*type*/, const Ref<NSError>& /*error*/,
                                         const Ref<NSURL>& /*url*/,
                                         const Ref<NSObject>& /*representedObject*/) {}

 protected:
  ~ZVDAVWriteOperationQueueDelegate() = default;
};

/// One write through the shared `ZVDAVManager`. Once it runs, cancelling does not stop it.
class ZV_EXPORT ZVDAVWriteOperation : public NSOperation {
 public:
  /// Keeps the delegate, which may be nil, and `representedObject` alive until the outcome is told.
  ZVDAVWriteOperation(ZVDAVWriteType type, Ref<NSURL> url, Ref<NSString> xmlHTTPRequest,
                      Ref<NSString> username, Ref<NSString> password,
                      Ref<ZVDAVWriteOperationQueueDelegate> delegate, Ref<NSObject> representedObject);

  void main() override;

 private:
  bool write(Ref<NSString>* entityTag, Ref<NSError>* error) const;

  const ZVDAVWriteType _type;
  const Ref<NSURL> _url;
  const Ref<NSString> _xmlHTTPRequest;
  const Ref<NSString> _username;
  const Ref<NSString> _password;
  Ref<ZVDAVWriteOperationQueueDelegate> _delegate;
  Ref<NSObject> _representedObject;
};

}  // namespace zv

#pragma once

#include "ZVFoundation/Platform/Formats/NSXMLDocument.h"
#include "ZVFoundation/Platform/Scheduling/NSOperation.h"
#include "ZVFoundation/Platform/Values/NSURL.h"

namespace zv {

/// One PROPFIND through the shared `ZVDAVManager`, for an operation queue of the host's choosing.
/// Once it has started it cannot be cancelled.
class ZV_EXPORT ZVDAVPropfindOperation : public NSOperation {
 public:
  ZVDAVPropfindOperation() = delete;
  /// Raises for a nil URL or request. The depth is a `ZVDAVDepth`.
  ZVDAVPropfindOperation(Ref<NSURL> url, const Ref<NSString>& xmlHTTPRequest, std::int32_t depth,
                         Ref<NSString> username, Ref<NSString> password, Ref<NSObject> userInfo = nullptr);

  void main() override;

  const Ref<NSURL>& URL() const { return _url; }
  const Ref<NSObject>& userInfo() const { return _userInfo; }

  /// When the operation has run, one of these is set: the multistatus, or why there is none.
  const Ref<NSXMLDocument>& response() const { return _response; }
  const Ref<NSError>& error() const { return _err; }

 private:
  Ref<NSURL> _url;
  Ref<NSString> _username;
  Ref<NSString> _password;
  Ref<NSString> _xmlHTTPRequest;
  std::int32_t _depth;
  Ref<NSXMLDocument> _response;
  Ref<NSError> _err;
  Ref<NSObject> _userInfo;
};

}  // namespace zv

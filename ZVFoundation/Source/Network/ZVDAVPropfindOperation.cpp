#include "ZVFoundation/Source/Network/ZVDAVPropfindOperation.h"

#include "ZVFoundation/Platform/Objects/NSException.h"
#include "ZVFoundation/Source/Network/ZVDAVManager.h"

namespace zv {

ZVDAVPropfindOperation::ZVDAVPropfindOperation(Ref<NSURL> url, const Ref<NSString>& xmlHTTPRequest,
                                               std::int32_t depth, Ref<NSString> username,
                                               Ref<NSString> password, Ref<NSObject> userInfo)
    : _url(std::move(url)),
      _username(std::move(username)),
      _password(std::move(password)),
      _xmlHTTPRequest(xmlHTTPRequest ? xmlHTTPRequest->copy() : nullptr),
      _depth(depth),
      _userInfo(std::move(userInfo)) {
  NSParameterAssert(_url, "url");
  NSParameterAssert(_xmlHTTPRequest, "request");
}

void ZVDAVPropfindOperation::main() {
  const auto body = ZVDAVManager::sharedManager().propertiesAtURL(_url, _xmlHTTPRequest, _depth, _username,
                                                                  _password, &_err);
  _response = body ? NSXMLDocument::initWithData(body, &_err) : nullptr;
}

}  // namespace zv

#include "ZVFoundation/Platform/URLLoading/Private/URLErrors.h"

namespace zv {

Ref<NSError> errorForURL(const Ref<NSURL>& url, const char* domain, NSInteger code,
                         const Ref<NSString>& description, const Ref<NSString>& reason) {
  const auto userInfo = NSMutableDictionary::dictionary({{NSLocalizedDescriptionKey, description}});
  if (reason && reason->length() > 0) userInfo->setObject(reason, NSLocalizedFailureReasonErrorKey);
  if (url) userInfo->setObject(url, NSURLErrorKey);
  return NSError::errorWithDomain(domain, code, userInfo);
}

}  // namespace zv

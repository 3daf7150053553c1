#include "ZVFoundation/Platform/URLLoading/NSURLError.h"

namespace zv {

Ref<NSError> errorLoadingURL(const Ref<NSURL>& url, NSURLErrorCode code, const Ref<NSString>& description) {
  const auto userInfo = NSMutableDictionary::dictionary({{NSLocalizedDescriptionKey, description}});
  if (url) userInfo->setObject(url, NSURLErrorKey);
  return NSError::errorWithDomain(NSURLErrorDomain, code, userInfo);
}

}  // namespace zv

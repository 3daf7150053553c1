#include "ZVFoundation/Platform/Objects/NSError.h"

#include <cerrno>
#include <system_error>

namespace zv {

NSError::NSError(const Ref<NSString>& domain, NSInteger code, const Ref<NSDictionary>& userInfo)
    : _domain(domain->copy()),
      _code(code),
      _userInfo(userInfo ? userInfo->copy() : NSDictionary::dictionary()) {}

Ref<NSError> NSError::errorWithDomain(const Ref<NSString>& domain, NSInteger code,
                                      const Ref<NSDictionary>& userInfo) {
  return make<NSError>(domain, code, userInfo);
}

Ref<NSError> NSError::errorWithDescription(const Ref<NSString>& domain, NSInteger code,
                                           const Ref<NSString>& description) {
  return errorWithDomain(domain, code, NSDictionary::dictionary({{NSLocalizedDescriptionKey, description}}));
}

Ref<NSString> NSError::localizedDescription() const {
  if (auto text = _userInfo->objectForKey<NSString>(NSLocalizedDescriptionKey)) return text;
  if (_domain == NSPOSIXErrorDomain) return std::generic_category().message(static_cast<int>(_code));
  return NSString::stringWithFormat("The operation could not be completed. (%@ error %ld.)", _domain, _code);
}

Ref<NSString> NSError::localizedFailureReason() const {
  return _userInfo->objectForKey<NSString>(NSLocalizedFailureReasonErrorKey);
}

Ref<NSString> NSError::description() const {
  return NSString::stringWithFormat("%@ %ld: %@", _domain, _code, localizedDescription());
}

bool failWithErrno(Ref<NSError>* slot) { return failWithErrno(slot, errno); }

bool failWithErrno(Ref<NSError>* slot, int code) {
  if (slot) *slot = NSError::errorWithDomain(NSPOSIXErrorDomain, code);
  return false;
}

}  // namespace zv

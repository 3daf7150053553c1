#pragma once

#include "ZVFoundation/Platform/Values/NSDictionary.h"
#include "ZVFoundation/Platform/Values/NSString.h"

namespace zv {

/// The code is an `errno` value.
inline constexpr const char* NSPOSIXErrorDomain = "NSPOSIXErrorDomain";
/// The code is an `OSStatus`.
inline constexpr const char* NSOSStatusErrorDomain = "NSOSStatusErrorDomain";

inline constexpr const char* NSLocalizedDescriptionKey = "NSLocalizedDescription";
inline constexpr const char* NSLocalizedFailureReasonErrorKey = "NSLocalizedFailureReason";
inline constexpr const char* NSURLErrorKey = "NSURL";

/// A failure that came from outside the program. Immutable.
class ZV_EXPORT NSError : public NSObject {
 public:
  NSError(const Ref<NSString>& domain, NSInteger code, const Ref<NSDictionary>& userInfo);

  static Ref<NSError> errorWithDomain(const Ref<NSString>& domain, NSInteger code,
                                      const Ref<NSDictionary>& userInfo = nullptr);
  static Ref<NSError> errorWithDescription(const Ref<NSString>& domain, NSInteger code,
                                           const Ref<NSString>& description);

  const Ref<NSString>& domain() const { return _domain; }
  NSInteger code() const { return _code; }
  /// Empty when none was given; never nil.
  const Ref<NSDictionary>& userInfo() const { return _userInfo; }

  /// A sentence for a person; never nil.
  Ref<NSString> localizedDescription() const;
  Ref<NSString> localizedFailureReason() const;

  Ref<NSString> description() const override;

 private:
  Ref<NSString> _domain;
  NSInteger _code;
  Ref<NSDictionary> _userInfo;
};

/// Fills an out-parameter that the caller may have left out.
template <class T>
void setIfWanted(Ref<T>* slot, std::type_identity_t<Ref<T>> value) {
  if (slot) *slot = std::move(value);
}

/// Ends a failed operation that returns an object: `return failWith(error, ...);`
inline std::nullptr_t failWith(Ref<NSError>* slot, Ref<NSError> error) {
  setIfWanted(slot, std::move(error));
  return nullptr;
}

/// Reports `errno`, or the given code, in the POSIX domain. Always false.
ZV_EXPORT bool failWithErrno(Ref<NSError>* slot);
ZV_EXPORT bool failWithErrno(Ref<NSError>* slot, int code);

}  // namespace zv

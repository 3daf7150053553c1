#pragma once

#include "ZVFoundation/Platform/Values/CFUUID.h"
#include "ZVFoundation/Platform/Values/NSString.h"

namespace zv {

/// A random UUID, fixed when the object is made.
class ZV_EXPORT ZVUUID : public NSObject {
 public:
  /// The text of a new UUID on every call.
  static Ref<NSString> UUIDString();
  /// The same, joined to a prefix or a suffix by a colon.
  static Ref<NSString> UUIDStringWithPrefix(const Ref<NSString>& prefix);
  static Ref<NSString> UUIDStringWithSuffix(const Ref<NSString>& suffix);

  /// 36 characters: upper-case hexadecimal digits in groups of 8, 4, 4, 4 and 12, joined by hyphens.
  Ref<NSString> string() const;

 private:
  const CFUUID uuid = CFUUIDCreate();
};

}  // namespace zv

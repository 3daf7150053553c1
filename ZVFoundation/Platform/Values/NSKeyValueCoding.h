#pragma once

#include "ZVFoundation/Platform/Values/NSString.h"

namespace zv {

inline constexpr const char* NSUndefinedKeyException = "NSUndefinedKeyException";

/// The protocol of a class whose fields can be read by name, as sort descriptors do.
class ZV_EXPORT NSKeyValueCoding {
 public:
  /// Nil when the field has no value.
  virtual Ref<NSObject> valueForKey(const Ref<NSString>& key) const = 0;

 protected:
  ~NSKeyValueCoding() = default;
};

/// A field of an object that follows `NSKeyValueCoding`, or an entry of a dictionary. Nil has no
/// values; any other object raises `NSUndefinedKeyException`.
ZV_EXPORT Ref<NSObject> valueForKey(const Ref<NSObject>& object, const Ref<NSString>& key);

}  // namespace zv

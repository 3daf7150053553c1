#include "ZVFoundation/Source/Core/Runtime/ZVUUID.h"

namespace zv {

Ref<NSString> ZVUUID::UUIDString() { return ZVUUID().string(); }

Ref<NSString> ZVUUID::UUIDStringWithPrefix(const Ref<NSString>& prefix) {
  return NSString::stringWithFormat("%@:%@", prefix, UUIDString());
}

Ref<NSString> ZVUUID::UUIDStringWithSuffix(const Ref<NSString>& suffix) {
  return NSString::stringWithFormat("%@:%@", UUIDString(), suffix);
}

Ref<NSString> ZVUUID::string() const { return CFUUIDCreateString(uuid); }

}  // namespace zv

#include "ZVFoundation/Source/Dates/ZVDateOrStringFormatter.h"

namespace zv {

Ref<NSString> ZVDateOrStringFormatter::stringForObjectValue(const Ref<NSObject>& value) const {
  if (auto string = cast<NSString>(value)) return string;
  return NSDateFormatter::stringForObjectValue(value);
}

}  // namespace zv

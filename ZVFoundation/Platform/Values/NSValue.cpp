#include "ZVFoundation/Platform/Values/NSValue.h"

#include "ZVFoundation/Platform/Values/NSString.h"

namespace zv {

bool NSValue::isEqual(const Ref<NSObject>& other) const {
  const auto value = cast<NSValue>(other);
  return value && value->_range == _range;
}

NSUInteger NSValue::hash() const { return _range.location * 31 + _range.length; }

Ref<NSString> NSValue::description() const {
  return NSString::stringWithFormat("{%lu, %lu}", _range.location, _range.length);
}

}  // namespace zv

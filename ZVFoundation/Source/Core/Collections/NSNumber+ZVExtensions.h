/*
 * Makes a number from a `CGFloat` and reads one back by way of `doubleValue`.
 */
#pragma once

#include "ZVFoundation/Platform/Values/NSNumber.h"

namespace zv {

template <std::derived_from<NSNumber> Number = NSNumber>
Ref<Number> numberWithCGFloat(CGFloat value) {
  return make<Number>(value);
}

/// 0 for nil.
inline CGFloat CGFloatValue(const Ref<NSNumber>& self) { return self ? self->doubleValue() : 0; }

}  // namespace zv

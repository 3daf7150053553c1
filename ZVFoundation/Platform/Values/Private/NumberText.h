#pragma once

#include <string_view>

#include "ZVFoundation/Platform/Objects/Types.h"

namespace zv {

/// A number read from the very start of a text. `length` is 0 when none stands there.
template <class T>
struct LeadingNumber {
  T value{};
  NSUInteger length = 0;
};

/// An optional sign and decimal digits; a number too large gives the nearest limit.
LeadingNumber<NSInteger> readInteger(std::u16string_view text);
LeadingNumber<int> readInt(std::u16string_view text);

/// An optional sign, decimal digits with an optional ".", and an optional exponent.
LeadingNumber<double> readDouble(std::u16string_view text);

}  // namespace zv

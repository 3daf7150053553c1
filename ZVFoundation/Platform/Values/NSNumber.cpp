#include "ZVFoundation/Platform/Values/NSNumber.h"

#include <charconv>
#include <cmath>
#include <functional>

#include "ZVFoundation/Platform/Values/NSString.h"

namespace zv {
namespace {

/// Wide enough to hold every value of every kind exactly.
long double exactValue(const NSNumber::Value& value) {
  return std::visit([](auto held) { return static_cast<long double>(held); }, value);
}

/// An integer keeps its bits, and a real is held to the limits of `Integer`.
template <class Integer>
Integer asInteger(const NSNumber::Value& value) {
  const auto* real = std::get_if<double>(&value);
  if (!real) return std::visit([](auto held) { return static_cast<Integer>(held); }, value);

  using Limits = std::numeric_limits<Integer>;
  if (std::isnan(*real)) return 0;
  if (*real <= static_cast<double>(Limits::min())) return Limits::min();
  return *real >= static_cast<double>(Limits::max()) ? Limits::max() : static_cast<Integer>(*real);
}

}  // namespace

NSNumber::NSNumber(Value value) : _value(value) {
  if (const auto* small = std::get_if<NSUInteger>(&value); small && *small <= INT64_MAX) {
    _value = static_cast<NSInteger>(*small);
  }
}

NSInteger NSNumber::integerValue() const { return asInteger<NSInteger>(_value); }

NSUInteger NSNumber::unsignedIntegerValue() const { return asInteger<NSUInteger>(_value); }

double NSNumber::doubleValue() const { return static_cast<double>(exactValue(_value)); }

bool NSNumber::isEqual(const Ref<NSObject>& other) const {
  const auto* number = dynamic_cast<const NSNumber*>(other.get());
  return number == this || (number && exactValue(number->_value) == exactValue(_value));
}

NSUInteger NSNumber::hash() const { return std::hash<double>{}(doubleValue()); }

NSComparisonResult NSNumber::compare(const Ref<NSObject>& other) const {
  const auto* number = dynamic_cast<const NSNumber*>(other.get());
  return number ? compareValues(exactValue(_value), exactValue(number->_value)) : NSObject::compare(other);
}

Ref<NSString> NSNumber::description() const {
  std::array<char, 32> text{};
  // The unary plus makes an integer of a boolean.
  char* end =
      std::visit([&](auto held) { return std::to_chars(text.begin(), text.end(), +held).ptr; }, _value);
  return std::string_view(text.data(), end);
}

}  // namespace zv

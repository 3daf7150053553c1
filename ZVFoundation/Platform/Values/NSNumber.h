#pragma once

#include <variant>

#include "ZVFoundation/Platform/Objects/NSObject.h"

namespace zv {

/// A boolean, an integer or a real number. Numbers are equal and ordered by value, whatever kind
/// they hold; a real read as an integer is cut towards zero and held to the type's limits.
class ZV_EXPORT NSNumber : public NSObject {
 public:
  /// Holds `NSUInteger` only for a value that `NSInteger` cannot hold.
  using Value = std::variant<bool, NSInteger, NSUInteger, double>;

  explicit NSNumber(Value value);

  static Ref<NSNumber> numberWithBool(bool value) { return make<NSNumber>(value); }
  static Ref<NSNumber> numberWithInt(int value) { return numberWithInteger(value); }
  static Ref<NSNumber> numberWithInteger(NSInteger value) { return make<NSNumber>(value); }
  static Ref<NSNumber> numberWithLongLong(long long value) { return numberWithInteger(value); }
  static Ref<NSNumber> numberWithUnsignedInteger(NSUInteger value) { return make<NSNumber>(value); }
  static Ref<NSNumber> numberWithDouble(double value) { return make<NSNumber>(value); }

  const Value& value() const { return _value; }
  bool boolValue() const { return doubleValue() != 0; }
  int intValue() const { return static_cast<int>(integerValue()); }
  NSInteger integerValue() const;
  long long longLongValue() const { return integerValue(); }
  unsigned short unsignedShortValue() const { return static_cast<unsigned short>(integerValue()); }
  NSUInteger unsignedIntegerValue() const;
  unsigned long long unsignedLongLongValue() const { return unsignedIntegerValue(); }
  double doubleValue() const;

  bool isEqual(const Ref<NSObject>& other) const override;
  NSUInteger hash() const override;
  NSComparisonResult compare(const Ref<NSObject>& other) const override;
  /// The shortest decimal text that reads back as the same value.
  Ref<NSString> description() const override;

 private:
  Value _value;
};

}  // namespace zv

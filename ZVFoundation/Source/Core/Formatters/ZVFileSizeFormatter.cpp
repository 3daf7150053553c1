/*
 * Turns a count of bytes into localized text with the largest unit that the count reaches, and at
 * most one decimal. The value is first checked to fit an unsigned 64-bit integer, then the unit is
 * chosen from a table, and the number is put into a format looked up in the bundle of the
 * formatter's class.
 */
#include "ZVFoundation/Source/Core/Formatters/ZVFileSizeFormatter.h"

#include <algorithm>

#include "ZVFoundation/Platform/Calendars/NSNumberFormatter.h"
#include "ZVFoundation/Platform/Objects/NSError.h"
#include "ZVFoundation/Source/Core/Runtime/NSObject+ZVExtensions.h"

namespace zv {
namespace {

// The key is also a format, so a translation has to keep the %@ for the number.
struct Unit {
  NSUInteger bytes;
  const char* key;
};

// The order from large to small matters, as the search takes the first unit that fits.
constexpr std::array<Unit, 4> kUnits{
    {{1ULL << 40, "%@ TB"}, {1ULL << 30, "%@ GB"}, {1ULL << 20, "%@ MB"}, {1ULL << 10, "%@ KB"}}};

bool isByteCount(const Ref<NSNumber>& number) {
  if (!number) return false;
  // The largest integers round up to the limit when they are read as reals.
  if (std::holds_alternative<NSUInteger>(number->value())) return true;
  // NaN fails both comparisons. The bounds also keep the later conversion to an integer within its
  // range.
  return number->doubleValue() >= 0 && number->doubleValue() < 0x1p64;
}

}  // namespace

Ref<NSString> ZVFileSizeFormatter::stringForObjectValue(const Ref<NSObject>& value) const {
  const auto number = cast<NSNumber>(value);
  if (!isByteCount(number)) return nullptr;
  const NSUInteger count = number->unsignedLongLongValue();

  NSNumberFormatter rounded;
  rounded.setMaximumFractionDigits(1);
  // The unit is chosen before rounding: 1,048,575 is below 1 MB and so reads as 1,024 KB. Counts
  // under 1,024, zero among them, find no unit.
  const auto unit = std::ranges::find_if(kUnits, [&](const Unit& each) { return count >= each.bytes; });
  if (unit == kUnits.end()) {
    return localizedText("%@ bytes", rounded.stringFromNumber(NSNumber::numberWithUnsignedInteger(count)));
  }

  const auto amount =
      NSNumber::numberWithDouble(static_cast<double>(count) / static_cast<double>(unit->bytes));
  auto text = localizedText(unit->key, rounded.stringFromNumber(amount));
  if (!_showBytesAsWell) return text;
  return text->stringByAppendingString(
      localizedText(" (%@ bytes)", NSNumberFormatter().stringFromNumber(number)));
}

bool ZVFileSizeFormatter::getObjectValue(Ref<NSObject>* /*object*/, const Ref<NSString>& /*string*/,
                                         Ref<NSString>* errorDescription) const {
  setIfWanted(errorDescription, "This method is currently not implemented.");
  return false;
}

// The bundle goes by the dynamic class, so a subclass in another bundle needs its own table of
// these texts.
Ref<NSString> ZVFileSizeFormatter::localizedText(const char* key, const Ref<NSString>& number) const {
  return NSString::stringWithFormat(bundle(this)->localizedStringForKey(key, "", "ZVFileSizeFormatter"),
                                    number);
}

}  // namespace zv

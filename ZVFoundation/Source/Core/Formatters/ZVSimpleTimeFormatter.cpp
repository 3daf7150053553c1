/*
 * Converts between seconds and text in hours, minutes and seconds, parted by one separator that is
 * fixed when the formatter is made. Writing splits the absolute value by 60. Reading counts the
 * separators to choose between a lone number, which may have a fraction, and up to three whole
 * parts.
 */
#include "ZVFoundation/Source/Core/Formatters/ZVSimpleTimeFormatter.h"

#include <cmath>
#include <utility>

#include "ZVFoundation/Platform/Objects/NSError.h"
#include "ZVFoundation/Source/Core/Collections/NSNumber+ZVExtensions.h"
#include "ZVFoundation/Source/Core/Formatters/NSUserDefaults+ZVExtensions.h"
#include "ZVFoundation/Source/Core/Text/NSScanner+ZVExtensions.h"
#include "ZVFoundation/Source/Core/Text/NSString+ZVExtensions.h"

namespace zv {
namespace {

/// Seconds to the minute, and minutes to the hour.
constexpr int kBase = 60;
constexpr NSUInteger kMostParts = 3;
// From 2^63 on, the hours no longer fit the signed 64-bit integer they are cast to.
constexpr double kTooManyHours = 0x1p63;

std::optional<CGFloat> scanLoneNumber(const Ref<NSScanner>& scanner) {
  CGFloat seconds = 0;
  if (!scanCGFloat(scanner, &seconds)) return std::nullopt;
  // The scanner gives the limit for a number that is beyond it.
  seconds = std::abs(seconds);
  return seconds < std::numeric_limits<CGFloat>::max() ? std::optional(seconds) : std::nullopt;
}

// "1:02:03" runs through 1, 62 and 3723. Each part is held to 32 bits, so three of them cannot
// overflow the 64-bit total, which is checked against 32 bits at the end.
std::optional<CGFloat> scanParts(const Ref<NSScanner>& scanner, NSUInteger count,
                                 const Ref<NSString>& separator) {
  if (count > kMostParts) return std::nullopt;
  NSInteger total = 0;
  for (NSUInteger index = 0; index < count; ++index) {
    NSInteger part = 0;
    if (!scanner->scanInteger(&part) || !std::in_range<std::int32_t>(part)) return std::nullopt;
    // The result is ignored because no separator follows the last part. An empty part, as in
    // "1::2", fails at the next scanInteger.
    scanner->scanString(separator);
    total = total * kBase + part;
  }
  return std::in_range<std::int32_t>(total) ? std::optional(static_cast<CGFloat>(total)) : std::nullopt;
}

}  // namespace

// _separatorStr is made from _separator, so _separator must stay declared before it in the class.
ZVSimpleTimeFormatter::ZVSimpleTimeFormatter()
    : _separator(timeFormatterSeparatorCharacter(NSUserDefaults::standardUserDefaults())),
      _separatorStr(stringWithCharacter(_separator)) {}

Ref<NSString> ZVSimpleTimeFormatter::stringForObjectValue(const Ref<NSObject>& value) const {
  const auto number = cast<NSNumber>(value);
  if (!number) return nullptr;
  const double duration = std::abs(number->doubleValue());
  const double hours = duration / (kBase * kBase);
  // This has to precede the casts below, which are undefined for values out of range.
  if (!std::isfinite(duration) || hours >= kTooManyHours) return nullptr;

  // For 3725 the parts are 1, 2 and 5. Hours do not wrap at 24: 360000 seconds start with "100".
  return NSString::stringWithFormat("%02lld%C%02lld%C%02lld", static_cast<NSInteger>(hours), _separator,
                                    static_cast<NSInteger>(std::fmod(duration / kBase, kBase)), _separator,
                                    static_cast<NSInteger>(std::fmod(duration, kBase)));
}

bool ZVSimpleTimeFormatter::getObjectValue(Ref<NSObject>* object, const Ref<NSString>& string,
                                           Ref<NSString>* /*errorDescription*/) const {
  if (!string) return false;
  const NSUInteger parts = numberOfOccurrencesOfCharacterInString(string, _separator) + 1;
  const auto scanner = NSScanner::scannerWithString(string);
  const auto seconds = parts == 1 ? scanLoneNumber(scanner) : scanParts(scanner, parts, _separatorStr);
  // The object is written only on success.
  if (seconds) setIfWanted(object, numberWithCGFloat(*seconds));
  return seconds.has_value();
}

}  // namespace zv

/*
 * Turns a number into decimal text by ICU's rules for the stored locale. Each call builds its own
 * ICU formatter and leaves the object unchanged.
 */
#include "ZVFoundation/Platform/Calendars/NSNumberFormatter.h"

#include <unicode/numberformatter.h>

#include "ZVFoundation/Platform/Calendars/Private/ICUCalendar.h"
#include "ZVFoundation/Platform/Values/Private/ICUString.h"

namespace zv {

Ref<NSString> NSNumberFormatter::stringFromNumber(const Ref<NSNumber>& number) const {
  if (!number) return nullptr;
  const auto formatter = icu::number::NumberFormatter::withLocale(makeICULocale(_locale, nullptr))
                             .precision(icu::number::Precision::maxFraction(_maximumFractionDigits));

  UErrorCode status = U_ZERO_ERROR;
  // ICU takes no unsigned integers, so an integer goes as its digits.
  const auto formatted = std::holds_alternative<double>(number->value())
                             ? formatter.formatDouble(number->doubleValue(), status)
                             : formatter.formatDecimal(number->description()->UTF8String(), status);
  // ICU's calls do nothing once the status holds a failure, so the one check below covers both the
  // formatting and this conversion.
  const icu::UnicodeString text = formatted.toString(status);
  checkICUStatus(status);
  return unitsOf(text);
}

}  // namespace zv

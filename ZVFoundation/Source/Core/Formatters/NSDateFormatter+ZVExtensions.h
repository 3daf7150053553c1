#pragma once

#include "ZVFoundation/Platform/Calendars/NSDateFormatter.h"

namespace zv {

/// A formatter of the class `Formatter` with the user's Unicode pattern for the two styles. A nil
/// calendar leaves it the one that the locale prefers.
template <std::derived_from<NSDateFormatter> Formatter = NSDateFormatter>
Ref<Formatter> dateFormatterWithCalendar(const Ref<NSCalendar>& calendar, NSDateFormatterStyle dateStyle,
                                         NSDateFormatterStyle timeStyle) {
  auto formatter = make<Formatter>();
  formatter->setFormatterBehavior(NSDateFormatterBehavior10_4);
  if (calendar) formatter->setCalendar(calendar);
  formatter->setDateStyle(dateStyle);
  formatter->setTimeStyle(timeStyle);
  return formatter;
}

/// The same, with a pattern that has lost its quoted literals and then, for each letter of
/// `withoutFields` (which may be nil), its first field of that letter and the separator after it.
/// What remains keeps the user's order and punctuation: without "y", "MMM d, y" becomes "MMM d".
///
/// When a letter is left over after the pattern has become empty, a warning is logged and the
/// pattern stays whole.
ZV_EXPORT Ref<NSDateFormatter> dateFormatterWithCalendar(const Ref<NSCalendar>& calendar,
                                                         NSDateFormatterStyle dateStyle,
                                                         NSDateFormatterStyle timeStyle,
                                                         const Ref<NSString>& withoutFields);

}  // namespace zv

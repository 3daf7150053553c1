#pragma once

#include "ZVFoundation/Platform/Calendars/NSCalendar.h"
#include "ZVFoundation/Platform/Calendars/NSCalendarDate.h"

namespace zv {

/// A plain date at the same instant; nil for nil.
ZV_EXPORT Ref<NSDate> dateFromCalendarDate(const Ref<NSCalendarDate>& calendarDate);

/// A later date, or an earlier one for negative seconds. A calendar date gives one in its own zone.
ZV_EXPORT Ref<NSDate> dateByAddingTimeInterval(const Ref<NSDate>& self, NSTimeInterval seconds);
ZV_EXPORT Ref<NSCalendarDate> dateByAddingTimeInterval(const Ref<NSCalendarDate>& self,
                                                       NSTimeInterval seconds);

/// The instant of an ISO 8601 text (see `initWithISO8601DateString`); nil for a text that is
/// rejected, or whose numbers are beyond the calendar's reach.
///
/// A nil `calendar` stands for a Gregorian one in the default zone. The text's own zone goes before
/// the calendar's, a week date always counts ISO weeks, and the calendar is never changed. On success
/// `timeZoneOfDate` receives the text's zone, or nil when it names none.
///
///     auto due = dateWithISO8601DateString("2009-05-12T10:15:30Z");
///     auto start = dateWithISO8601DateString<NSCalendarDate>("2009-W20-2T10+02");
template <class Date = NSDate>
Ref<Date> dateWithISO8601DateString(const Ref<NSString>& text, const Ref<NSCalendar>& calendar = nullptr,
                                    Ref<NSTimeZone>* timeZoneOfDate = nullptr) = delete;

template <>
ZV_EXPORT Ref<NSDate> dateWithISO8601DateString(const Ref<NSString>& text, const Ref<NSCalendar>& calendar,
                                                Ref<NSTimeZone>* timeZoneOfDate);

/// A calendar date has the text's zone. When the text names none it has the default zone, and
/// `timeZoneOfDate` is left as it was.
template <>
ZV_EXPORT Ref<NSCalendarDate> dateWithISO8601DateString(const Ref<NSString>& text,
                                                        const Ref<NSCalendar>& calendar,
                                                        Ref<NSTimeZone>* timeZoneOfDate);

}  // namespace zv

#pragma once

#include "ZVFoundation/Platform/Calendars/NSCalendarDate.h"

namespace zv {

/// A new calendar date at the same instant: in the zone of `date` when that is a calendar date,
/// otherwise in the default zone. Nil for nil.
ZV_EXPORT Ref<NSCalendarDate> calendarDateFromDate(const Ref<NSDate>& date);

/// By the wall clock of the date's own zone.
ZV_EXPORT NSInteger secondOfHour(const Ref<NSCalendarDate>& self);
ZV_EXPORT NSInteger secondOfDay(const Ref<NSCalendarDate>& self);

/// The next full hour; a date on a full hour moves on by a whole one.
ZV_EXPORT Ref<NSCalendarDate> dateToNextHour(const Ref<NSCalendarDate>& self);
/// The same, except that a date in the last hour of its day goes back to 23:00.
ZV_EXPORT Ref<NSCalendarDate> dateToNextHourExceptAt23rdHour(const Ref<NSCalendarDate>& self);

/// The date's own day at the present time of day, in the default zone.
ZV_EXPORT Ref<NSCalendarDate> dateWithCurrentTime(const Ref<NSCalendarDate>& self);
/// The date's own day at noon GMT, which is how a day without a time of day is kept.
ZV_EXPORT Ref<NSCalendarDate> dateWithoutCurrentTime(const Ref<NSCalendarDate>& self);

}  // namespace zv

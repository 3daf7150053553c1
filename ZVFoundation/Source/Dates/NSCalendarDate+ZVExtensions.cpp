/*
 * Does arithmetic on the wall-clock fields of calendar dates: seconds into the hour or day, moves
 * to a full hour, and a day combined with another time of day. The moves to a full hour add a
 * number of seconds derived from `secondOfHour`, while the last two functions build a new date
 * from year, month and day.
 */
#include "ZVFoundation/Platform/Calendars/Private/TimeUnits.h"
#include "ZVFoundation/Source/Dates/NSCalendarDate+ZVExtensions.h"

namespace zv {
namespace {

constexpr NSInteger kNoon = 12;
constexpr NSInteger kLastHour = 23;

Ref<NSCalendarDate> dateByAddingSeconds(const Ref<NSCalendarDate>& date, NSInteger seconds) {
  return date->dateByAddingYears(0, 0, 0, 0, 0, seconds);
}

}  // namespace

Ref<NSCalendarDate> calendarDateFromDate(const Ref<NSDate>& date) {
  if (const auto calendarDate = cast<NSCalendarDate>(date)) return calendarDate->copy();
  return date ? make<NSCalendarDate>(date->timeIntervalSinceReferenceDate()) : nullptr;
}

NSInteger secondOfHour(const Ref<NSCalendarDate>& self) {
  return self->minuteOfHour() * kSecondsPerMinute + self->secondOfMinute();
}

NSInteger secondOfDay(const Ref<NSCalendarDate>& self) {
  return self->hourOfDay() * kSecondsPerHour + secondOfHour(self);
}

Ref<NSCalendarDate> dateToNextHour(const Ref<NSCalendarDate>& self) {
  // At 10:15:30 this adds 3600 - 930 = 2670 seconds and gives 11:00:00.
  return dateByAddingSeconds(self, kSecondsPerHour - secondOfHour(self));
}

Ref<NSCalendarDate> dateToNextHourExceptAt23rdHour(const Ref<NSCalendarDate>& self) {
  // At 23:15:30 this takes off 930 seconds, because moving forward would land on the next day.
  return self->hourOfDay() == kLastHour ? dateByAddingSeconds(self, -secondOfHour(self))
                                        : dateToNextHour(self);
}

Ref<NSCalendarDate> dateWithCurrentTime(const Ref<NSCalendarDate>& self) {
  // Read once, so that hour, minute and second belong to the same moment.
  const auto now = NSCalendarDate::date();
  return NSCalendarDate::dateWithYear(self->yearOfCommonEra(), self->monthOfYear(), self->dayOfMonth(),
                                      now->hourOfDay(), now->minuteOfHour(), now->secondOfMinute(), nullptr);
}

Ref<NSCalendarDate> dateWithoutCurrentTime(const Ref<NSCalendarDate>& self) {
  return NSCalendarDate::dateWithYear(self->yearOfCommonEra(), self->monthOfYear(), self->dayOfMonth(), kNoon,
                                      0, 0, NSTimeZone::timeZoneForSecondsFromGMT(0));
}

}  // namespace zv

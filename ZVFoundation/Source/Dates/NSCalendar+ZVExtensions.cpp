/*
 * Answers questions about a calendar's weeks and months: the names of weekdays and months, the
 * last weekday, and the six-week grid of a month. The name functions all end in one loop, which
 * formats a date, steps it on by a day or a month, and repeats. The grid is worked out from the
 * weekday and day number of the given date alone. Nothing is kept between calls.
 */
#include <numeric>

#include "ZVFoundation/Platform/Calendars/NSDateFormatter.h"
#include "ZVFoundation/Platform/Calendars/Private/TimeUnits.h"
#include "ZVFoundation/Platform/Machine/Private/DebugStr.h"
#include "ZVFoundation/Platform/Objects/NSException.h"
#include "ZVFoundation/Source/Dates/NSCalendar+ZVExtensions.h"

namespace zv {

const char* const ZVCopticCalendar = "coptic";
const char* const ZVEthiopicCalendar = "ethiopic";
const char* const ZVEthiopicAmeteAlemCalendar = "ethiopic-amete-alem";

namespace {

constexpr NSInteger kOutsideMonth = -1;

/// The names of `count` dates, each a `step` after the one before.
Ref<NSMutableArray> namesOfDates(const Ref<NSCalendar>& calendar, const char* pattern, Ref<NSDate> date,
                                 const DateFields& step, NSUInteger count) {
  NSDateFormatter formatter;
  formatter.setCalendar(calendar);
  // The dates are midnights of the calendar's zone; further west they would name the day before.
  formatter.setTimeZone(calendar->timeZone());
  formatter.setDateFormat(pattern);

  auto names = NSMutableArray::array();
  for (NSUInteger index = 0; index < count; ++index) {
    // A date without a name is logged and left out, so the list can be shorter than `count`.
    if (const auto name = formatter.stringFromDate(date)) {
      names->addObject(name);
    } else {
      NSLog("Strange... Month name for date %@ is nil.", date);
    }
    // Steps by calendar fields rather than by seconds, so that a day of 23 or 25 hours still
    // counts as one.
    date = calendar->dateByAddingComponents(NSDateComponents::components(step), date);
  }
  return names;
}

Ref<NSMutableArray> namesOfWeekdays(const Ref<NSCalendar>& calendar, const char* pattern, NSInteger first) {
  // The year and week are arbitrary, as only the weekday shows in the names. With `first` 2 the
  // dates run from a Monday to the Sunday after it.
  const auto anyWeek = NSDateComponents::components({.year = 1234, .week = 2, .weekday = first});
  return namesOfDates(calendar, pattern, calendar->dateFromComponents(anyWeek), {.day = 1}, kDaysPerWeek);
}

NSInteger firstWeekday(const Ref<NSCalendar>& calendar) {
  return static_cast<NSInteger>(calendar->firstWeekday());
}

}  // namespace

Ref<NSCalendar> nonLeakyCurrentCalendar() { return NSCalendar::currentCalendar(); }

Ref<NSCalendar> fastCurrentCalendar() {
  DebugStr("-[NSCalendar fastCurrentCalendar] is deprecated and shouldn't be used anymore.");
  return nonLeakyCurrentCalendar();
}

Ref<NSCalendar> calendarWithCalendarIdentifier(const Ref<NSString>& identifier) {
  return NSCalendar::calendarWithIdentifier(identifier);
}

NSUInteger lastWeekday(const Ref<NSCalendar>& self) {
  const NSUInteger first = self->firstWeekday();
  // A week that begins on Monday (2) ends on 1, a Sunday. One that begins on Sunday would give 0,
  // so it wraps to 7.
  return first == kSunday ? kDaysPerWeek : first - 1;
}

Ref<NSMutableArray> shortWeekdayNames(const Ref<NSCalendar>& self) {
  return namesOfWeekdays(self, "EE", firstWeekday(self));
}

Ref<NSMutableArray> weekdayNames(const Ref<NSCalendar>& self) {
  return weekdayNamesStartingWithWeekday(self, firstWeekday(self));
}

Ref<NSMutableArray> weekdayNamesStartingWithWeekday(const Ref<NSCalendar>& self, NSInteger weekday) {
  NSParameterAssert(weekday >= 1 && weekday <= kDaysPerWeek, "weekday >= 1L && weekday <= 7L");
  return namesOfWeekdays(self, "EEEE", weekday);
}

Ref<NSMutableArray> monthNames(const Ref<NSCalendar>& self) {
  const auto newYear =
      self->dateFromComponents(NSDateComponents::components({.year = 1, .month = 1, .day = 1}));
  // Asks the calendar for the number of months, since some calendars, such as the Coptic one, have
  // 13. Starting on day 1 keeps each step on a day that every month has.
  const NSUInteger count = self->rangeOfUnit(NSMonthCalendarUnit, NSYearCalendarUnit, newYear).length;
  return namesOfDates(self, "MMMM", newYear, {.month = 1}, count);
}

std::optional<ZVMonthLayout> layoutOfMonthForDate(const Ref<NSCalendar>& self, const Ref<NSDate>& date) {
  const auto day = self->components(NSDayCalendarUnit | NSWeekdayCalendarUnit, date);
  if (!day) return std::nullopt;

  // Counting back from the date itself needs no midnight, which a zone may skip, and no month
  // number, which a leap month shares with another.
  const NSInteger firstCell = daysUntil(day->weekday() - (day->day() - 1), firstWeekday(self));
  const NSUInteger days = self->rangeOfUnit(NSDayCalendarUnit, NSMonthCalendarUnit, date).length;

  ZVMonthLayout layout;
  layout.fill(kOutsideMonth);
  // For the 12th on a Tuesday (3), 3 - 11 = -8 is a Friday (6) less two whole weeks, so the month
  // began on a Friday. With Sunday as the first column that is cell 5, and a month of 31 days
  // fills cells 5 to 35.
  const auto cells = std::span(layout).subspan(firstCell);
  // The limit keeps the numbering inside the grid whatever length the calendar reports.
  const auto month = cells.first(std::min<std::size_t>(days, cells.size()));
  std::iota(month.begin(), month.end(), 1);
  return layout;
}

}  // namespace zv

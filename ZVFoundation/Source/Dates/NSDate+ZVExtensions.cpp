/*
 * Converts between plain and calendar dates, shifts them by seconds, and turns ISO 8601 text into
 * an instant. Text is first parsed into components, which a private copy of the calendar then
 * resolves after taking on the text's zone and, for week dates, the ISO week rules. The calendar
 * date variant runs the plain one and wraps its instant in the zone found.
 */
#include "ZVFoundation/Platform/Calendars/Private/TimeUnits.h"
#include "ZVFoundation/Source/Dates/NSCalendar+ZVExtensions.h"
#include "ZVFoundation/Source/Dates/NSDate+ZVExtensions.h"
#include "ZVFoundation/Source/Dates/NSDateComponents+ZVExtensions.h"

namespace zv {
namespace {

// ISO week 1 is the first with at least four days in the new year, hence the one that holds its
// first Thursday.
constexpr NSUInteger kDaysInFirstISOWeek = 4;

/// The parser counts a Sunday to the week that follows, as if weeks began on it; ISO weeks end on it.
void useISOWeeks(NSCalendar& calendar, NSDateComponents& components) {
  calendar.setFirstWeekday(kMonday);
  calendar.setMinimumDaysInFirstWeek(kDaysInFirstISOWeek);
  // For "2009-W20-7" the parser gives week 21 and weekday 1. With weeks that begin on Monday that
  // Sunday ends week 20, so the week goes back by one.
  if (components.weekday() == kSunday) components.setWeek(components.week() - 1);
}

}  // namespace

Ref<NSDate> dateFromCalendarDate(const Ref<NSCalendarDate>& calendarDate) {
  return calendarDate ? make<NSDate>(calendarDate->timeIntervalSinceReferenceDate()) : nullptr;
}

Ref<NSDate> dateByAddingTimeInterval(const Ref<NSDate>& self, NSTimeInterval seconds) {
  // Checks the type at run time, so that a calendar date passed as a plain one still keeps its
  // zone. The call inside picks the overload for calendar dates, not this function again.
  if (const auto calendarDate = cast<NSCalendarDate>(self)) {
    return dateByAddingTimeInterval(calendarDate, seconds);
  }
  return make<NSDate>(self->timeIntervalSinceReferenceDate() + seconds);
}

Ref<NSCalendarDate> dateByAddingTimeInterval(const Ref<NSCalendarDate>& self, NSTimeInterval seconds) {
  return make<NSCalendarDate>(self->timeIntervalSinceReferenceDate() + seconds, self->timeZone());
}

template <>
Ref<NSDate> dateWithISO8601DateString(const Ref<NSString>& text, const Ref<NSCalendar>& calendar,
                                      Ref<NSTimeZone>* timeZoneOfDate) {
  Ref<NSTimeZone> zone;
  // The zone is always asked for, so a malformed one rejects the text even when the caller wants
  // no zone.
  const auto components = initWithISO8601DateString(text, &zone);
  if (!components) return nullptr;

  // The zone and week rules are set on this copy, which leaves the caller's calendar as it was.
  const auto ownCalendar = calendar ? calendar->copy() : calendarWithCalendarIdentifier(NSGregorianCalendar);
  if (zone) ownCalendar->setTimeZone(zone);
  if (components->week() != NSUndefinedDateComponent) useISOWeeks(*ownCalendar, *components);
  auto date = ownCalendar->dateFromComponents(components);
  if (date) setIfWanted(timeZoneOfDate, zone);
  return date;
}

template <>
Ref<NSCalendarDate> dateWithISO8601DateString(const Ref<NSString>& text, const Ref<NSCalendar>& calendar,
                                              Ref<NSTimeZone>* timeZoneOfDate) {
  Ref<NSTimeZone> zone;
  const auto date = dateWithISO8601DateString<NSDate>(text, calendar, &zone);
  if (!date) return nullptr;
  if (zone) setIfWanted(timeZoneOfDate, zone);
  return make<NSCalendarDate>(date->timeIntervalSinceReferenceDate(), zone);
}

}  // namespace zv

/*
 * Converts between instants and calendar fields by running an ICU calendar on wall times and
 * leaving the zone's offsets to its ZoneRules. A method that computes takes the lock, moves its
 * date to wall time or clears the calendar, lets a WallClock do the steps, and maps the result
 * back where it needs an instant. The ICU calendar is shared and keeps the position of the last
 * computation, so a new one must set or clear it first. The WallClock gathers errors along the
 * way, so its success is asked for after the last step and before the result is used.
 */
#include "ZVFoundation/Platform/Calendars/NSCalendar.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "ZVFoundation/Platform/Calendars/Private/ICUCalendar.h"

namespace zv {
namespace {

constexpr NSInteger kMonthsPerQuarter = 3;
constexpr NSInteger kLastQuarter = 4;

// Within these bounds neither ICU's 32-bit arithmetic nor ours can overflow.
constexpr NSInteger kMostYears = 100'000;
constexpr NSInteger kMostDays = kMostYears * 366;
constexpr NSInteger kMostEras = kMostYears / 60;  // The Chinese calendar has an era for each 60 years.

// One row ties a unit's bit to its member and to the ICU field it is read from. The limit is the
// largest size, in either direction, that a caller may pass in; fields read from a date are not
// held to it.
struct Field {
  NSCalendarUnit unit;
  NSInteger DateFields::* member;
  UCalendarDateFields source;
  NSInteger limit;
};

constexpr Field kFields[] = {
    {NSEraCalendarUnit, &DateFields::era, UCAL_ERA, kMostEras},
    {NSYearCalendarUnit, &DateFields::year, UCAL_YEAR, kMostYears},
    {NSMonthCalendarUnit, &DateFields::month, UCAL_MONTH, kMostYears * 12},
    {NSDayCalendarUnit, &DateFields::day, UCAL_DATE, kMostDays},
    {NSHourCalendarUnit, &DateFields::hour, UCAL_HOUR_OF_DAY, kMostDays * 24},
    {NSMinuteCalendarUnit, &DateFields::minute, UCAL_MINUTE, kMostDays * 24 * 60},
    {NSSecondCalendarUnit, &DateFields::second, UCAL_SECOND, kMostDays* kSecondsPerDay},
    {NSWeekCalendarUnit, &DateFields::week, UCAL_WEEK_OF_YEAR, kMostDays / kDaysPerWeek},
    {NSWeekdayCalendarUnit, &DateFields::weekday, UCAL_DAY_OF_WEEK, kMostDays},
    {NSWeekdayOrdinalCalendarUnit, &DateFields::weekdayOrdinal, UCAL_DAY_OF_WEEK_IN_MONTH,
     kMostDays / kDaysPerWeek},
    {NSQuarterCalendarUnit, &DateFields::quarter, UCAL_MONTH, kMostYears * 4},
    {NSWeekOfMonthCalendarUnit, &DateFields::weekOfMonth, UCAL_WEEK_OF_MONTH, kMostDays / kDaysPerWeek},
    {NSWeekOfYearCalendarUnit, &DateFields::weekOfYear, UCAL_WEEK_OF_YEAR, kMostDays / kDaysPerWeek},
    {NSYearForWeekOfYearCalendarUnit, &DateFields::yearForWeekOfYear, UCAL_YEAR_WOY, kMostYears},
};

bool isDefined(NSInteger value) { return value != NSUndefinedDateComponent; }
NSInteger valueOr(NSInteger value, NSInteger fallback) { return isDefined(value) ? value : fallback; }
int32_t narrow(NSInteger value) { return static_cast<int32_t>(value); }

// Must pass before any arithmetic on a caller's fields, since narrow cuts to 32 bits without a
// check. An undefined field counts as 0 here and so passes.
bool isWithinReach(const DateFields& fields) {
  return std::ranges::all_of(kFields, [&](const Field& field) {
    const NSInteger value = valueOr(fields.*field.member, 0);
    return value >= -field.limit && value <= field.limit;
  });
}

// The sum may exceed a day or be negative: hour 25 gives 90,000 seconds, which carries into the
// next day. These fields never go through ICU.
Seconds timeOfDay(const DateFields& fields) {
  return valueOr(fields.hour, 0) * kSecondsPerHour + valueOr(fields.minute, 0) * kSecondsPerMinute +
         valueOr(fields.second, 0);
}

// Asked first because ICU falls back to another calendar for a type it does not know instead of
// failing. The match is exact, so "Gregorian" is refused.
bool isKnownIdentifier(const std::string& identifier) {
  UErrorCode status = U_ZERO_ERROR;
  const std::unique_ptr<icu::StringEnumeration> known(
      icu::Calendar::getKeywordValuesForLocale("calendar", icu::Locale::getRoot(), 0, status));
  checkICUStatus(status);
  while (const char* each = known->next(nullptr, status)) {
    if (identifier == each) return true;
  }
  return false;
}

/// One computation on wall times with an ICU calendar in GMT. A failed step makes `succeeded` false.
class WallClock {
 public:
  explicit WallClock(icu::Calendar& calendar) : _calendar(calendar) {}

  // ICU calls do nothing once the status they are given holds an error, so steps may follow a
  // failed one unchecked. Their values mean nothing until this returns true.
  bool succeeded() const { return U_SUCCESS(_status) != 0; }
  Seconds time() { return secondsOfUDate(_calendar.getTime(_status)); }
  void setTime(Seconds wallTime) { _calendar.setTime(toUDate(wallTime), _status); }

  DateFields fields(NSCalendarUnit units) {
    DateFields fields;
    for (const Field& field : kFields) {
      if (units & field.unit) fields.*field.member = get(field.source);
    }
    if (isDefined(fields.quarter)) {
      // ICU's month counts from 0, so index 4 gives 4 / 3 + 1 = 2. In a calendar with 13 months
      // index 12 would give 5, which is cut to the last quarter.
      fields.quarter = std::min(fields.quarter / kMonthsPerQuarter + 1, kLastQuarter);
    }
    if (isDefined(fields.month)) {
      ++fields.month;
      fields.isLeapMonth = get(UCAL_IS_LEAP_MONTH) != 0;
    }
    return fields;
  }

  /// The wall time at which the day of `fields` begins. The weeks are counted here because ICU puts
  /// a first week that begins in the old year at the end of the new one.
  Seconds startOfDay(const DateFields& fields) {
    const NSInteger week = valueOr(fields.weekOfYear, fields.week);
    const bool isByWeekOfYear = isDefined(week) && !isDefined(fields.day);
    if (isByWeekOfYear) {
      moveToStartOfYear(fields);
    } else {
      moveToStartOfMonth(fields);
    }
    // Read before the days are counted, because daysIntoMonth may call daysInMonth, which moves
    // the calendar on to the next month.
    const Seconds start = time();
    return start + kSecondsPerDay * (isByWeekOfYear ? daysToWeek(week, fields) : daysIntoMonth(fields));
  }

  // The order from large to small decides the result, because ICU cuts a day that the new month
  // lacks to its last. In a common year 30 January plus a month and a day is 28 February and then
  // 1 March; with the day first it would be 28 February.
  void addDateFields(const DateFields& amounts) {
    add(UCAL_ERA, valueOr(amounts.era, 0));
    addYears(valueOr(amounts.year, 0));
    add(UCAL_MONTH, valueOr(amounts.month, 0) + kMonthsPerQuarter * valueOr(amounts.quarter, 0));
    const NSInteger weeks = valueOr(amounts.week, 0) + valueOr(amounts.weekOfYear, 0) +
                            valueOr(amounts.weekOfMonth, 0) + valueOr(amounts.weekdayOrdinal, 0);
    // Up to six amounts meet here, each at most 36,600,000 days, so their sum of 219,600,000 still
    // fits the 32 bits of ICU's argument.
    add(UCAL_DATE, weeks * kDaysPerWeek + valueOr(amounts.day, 0) + valueOr(amounts.weekday, 0));
  }

  /// Measured, because ICU gives a Chinese leap month the length of the month before it.
  NSInteger daysInMonth() { return daysInUnit(UCAL_MONTH, UCAL_DATE); }
  NSInteger daysInYear() { return daysInUnit(UCAL_EXTENDED_YEAR, UCAL_DAY_OF_YEAR); }

  /// Counted, because the highest month number says nothing of leap months.
  NSInteger monthsInYear() {
    // The bound also ends the loop after an ICU error, when get would return the same value each
    // time and the year would never seem to change.
    constexpr NSInteger kMostMonths = 13;
    const NSInteger year = get(UCAL_EXTENDED_YEAR);
    add(UCAL_DATE, 1 - get(UCAL_DAY_OF_YEAR));
    NSInteger count = 0;
    for (; count < kMostMonths && get(UCAL_EXTENDED_YEAR) == year; ++count) add(UCAL_MONTH, 1);
    return count;
  }

 private:
  NSInteger get(UCalendarDateFields field) { return _calendar.get(field, _status); }
  void add(UCalendarDateFields field, NSInteger amount) { _calendar.add(field, narrow(amount), _status); }

  // Goes back to the first day of the unit and measures to the start of the next: from 15 February
  // 2024 back to the 1st, on to 1 March, 29 days. The calendar is left at that next unit.
  NSInteger daysInUnit(UCalendarDateFields unit, UCalendarDateFields dayOfUnit) {
    add(UCAL_DATE, 1 - get(dayOfUnit));
    const Seconds start = time();
    add(unit, 1);
    return (time() - start) / kSecondsPerDay;
  }

  /// The extended year always counts forwards, also in an era whose years count down.
  void addYears(NSInteger years) { add(UCAL_EXTENDED_YEAR, years); }

  void moveToStartOfMonth(const DateFields& fields) {
    // Clearing drops the time of day and the other fields of the last computation, so the calendar
    // stands at midnight. The fields set next are resolved only when a time or field is read.
    _calendar.clear();
    if (isDefined(fields.era)) _calendar.set(UCAL_ERA, narrow(fields.era));
    _calendar.set(UCAL_YEAR, narrow(valueOr(fields.year, 1)));
    _calendar.set(UCAL_MONTH, narrow(valueOr(fields.month, 1) - 1));
    _calendar.set(UCAL_IS_LEAP_MONTH, fields.isLeapMonth ? 1 : 0);
    _calendar.set(UCAL_DATE, 1);
  }

  void moveToStartOfYear(const DateFields& fields) {
    // Without a year for the weeks, the ordinary era and year apply. Month and day are left out,
    // so the start is the first day of the first month.
    if (!isDefined(fields.yearForWeekOfYear)) {
      return moveToStartOfMonth({.era = fields.era, .year = fields.year});
    }
    _calendar.clear();
    _calendar.set(UCAL_EXTENDED_YEAR, narrow(fields.yearForWeekOfYear));
    _calendar.set(UCAL_MONTH, 0);
    _calendar.set(UCAL_DATE, 1);
  }

  /// From the first day of a year or month to the weekday of `fields` in its week `week`.
  NSInteger daysToWeek(NSInteger week, const DateFields& fields) {
    // The calendar must stand on the first day of the year or month. With weeks from Monday and at
    // least 4 days in the first, 1 January 2021, a Friday, has 4 days of its week before it. The 3
    // that remain are too few, so week 1 begins 7 - 4 = 3 days later, on the 4th. In 2020 the 1st
    // is a Wednesday, 5 days remain, and week 1 begins 2 days earlier, on 30 December.
    const NSInteger firstWeekday = _calendar.getFirstDayOfWeek(_status);
    const NSInteger daysBefore = daysUntil(get(UCAL_DAY_OF_WEEK), firstWeekday);
    const bool beginsFirstWeek = kDaysPerWeek - daysBefore >= _calendar.getMinimalDaysInFirstWeek();
    return (beginsFirstWeek ? week - 1 : week) * kDaysPerWeek - daysBefore +
           daysUntil(valueOr(fields.weekday, firstWeekday), firstWeekday);
  }

  NSInteger daysIntoMonth(const DateFields& fields) {
    // A day wins over a week of the month, and that over a weekday with its ordinal. Day 0 gives
    // -1, the last day of the month before.
    if (isDefined(fields.day)) return fields.day - 1;
    if (isDefined(fields.weekOfMonth)) return daysToWeek(fields.weekOfMonth, fields);
    if (!isDefined(fields.weekday)) return 0;

    const NSInteger toFirst = daysUntil(fields.weekday, get(UCAL_DAY_OF_WEEK));
    NSInteger ordinal = valueOr(fields.weekdayOrdinal, 1);
    // In a month of 31 days whose first matching weekday is 2 days in, -1 becomes -1 + 28 / 7 + 2
    // = 5, the fifth one, on the 31st. The weekday of the 1st is read above because daysInMonth
    // moves the calendar.
    if (ordinal < 0) ordinal += (daysInMonth() - 1 - toFirst) / kDaysPerWeek + 2;  // -1 is the last.
    return toFirst + (ordinal - 1) * kDaysPerWeek;
  }

  icu::Calendar& _calendar;
  UErrorCode _status = U_ZERO_ERROR;
};

}  // namespace

/// ICU's calendars change whenever they compute, so even readers take the lock.
struct NSCalendar::State {
  State(std::unique_ptr<icu::Calendar> calendar, Ref<NSTimeZone> zone)
      : calendar(std::move(calendar)), zone(std::move(zone)) {}

  std::mutex mutex;
  const std::unique_ptr<icu::Calendar> calendar;
  Ref<NSTimeZone> zone;
};

NSCalendar::NSCalendar(Ref<NSString> identifier, std::unique_ptr<State> state)
    : _identifier(std::move(identifier)), _state(std::move(state)) {}

// Defined here because destroying the unique_ptr needs the complete State, which the header only
// declares.
NSCalendar::~NSCalendar() = default;

Ref<NSCalendar> NSCalendar::calendarWithIdentifier(const Ref<NSString>& identifier) {
  if (!identifier || !isKnownIdentifier(identifier->UTF8String())) return nullptr;
  auto state = std::make_unique<State>(makeICUCalendar(makeICULocale(NSLocale::currentLocale(), identifier)),
                                       NSTimeZone::defaultTimeZone());
  return Ref<NSCalendar>::adopt(new NSCalendar(identifier->copy(), std::move(state)));
}

Ref<NSCalendar> NSCalendar::calendarForLocale(const Ref<NSLocale>& locale) {
  auto calendar = makeICUCalendar(makeICULocale(locale, nullptr));
  // Must be read before the calendar is moved into the state. It names the kind that the locale
  // led to.
  const Ref<NSString> identifier = calendar->getType();
  auto state = std::make_unique<State>(std::move(calendar), NSTimeZone::defaultTimeZone());
  return Ref<NSCalendar>::adopt(new NSCalendar(identifier, std::move(state)));
}

Ref<NSCalendar> NSCalendar::copy() const {
  const std::lock_guard lock(_state->mutex);
  // The clone takes the week settings along and gets a mutex of its own, so the copy and the
  // original do not wait for each other.
  auto state =
      std::make_unique<State>(std::unique_ptr<icu::Calendar>(_state->calendar->clone()), _state->zone);
  return Ref<NSCalendar>::adopt(new NSCalendar(_identifier, std::move(state)));
}

Ref<NSTimeZone> NSCalendar::timeZone() const {
  const std::lock_guard lock(_state->mutex);
  return _state->zone;
}

void NSCalendar::setTimeZone(const Ref<NSTimeZone>& zone) {
  const std::lock_guard lock(_state->mutex);
  _state->zone = zone ? zone : NSTimeZone::defaultTimeZone();
}

NSUInteger NSCalendar::firstWeekday() const {
  const std::lock_guard lock(_state->mutex);
  UErrorCode status = U_ZERO_ERROR;
  return _state->calendar->getFirstDayOfWeek(status);
}

void NSCalendar::setFirstWeekday(NSUInteger weekday) {
  if (weekday < UCAL_SUNDAY || weekday > UCAL_SATURDAY) return;
  const std::lock_guard lock(_state->mutex);
  _state->calendar->setFirstDayOfWeek(static_cast<UCalendarDaysOfWeek>(weekday));
}

NSUInteger NSCalendar::minimumDaysInFirstWeek() const {
  const std::lock_guard lock(_state->mutex);
  return _state->calendar->getMinimalDaysInFirstWeek();
}

void NSCalendar::setMinimumDaysInFirstWeek(NSUInteger days) {
  // Checked before the cast, which would turn 257 into 1.
  if (days < 1 || days > kDaysPerWeek) return;
  const std::lock_guard lock(_state->mutex);
  _state->calendar->setMinimalDaysInFirstWeek(static_cast<uint8_t>(days));
}

Ref<NSDateComponents> NSCalendar::components(NSCalendarUnit units, const Ref<NSDate>& date) const {
  const auto instant = instantOfDate(date);
  if (!instant) return nullptr;

  const std::lock_guard lock(_state->mutex);
  WallClock clock(*_state->calendar);
  clock.setTime(_state->zone->rules().wallTimeAt(*instant));
  const DateFields fields = clock.fields(units);
  return clock.succeeded() ? NSDateComponents::components(fields) : nullptr;
}

Ref<NSDate> NSCalendar::dateFromComponents(const Ref<NSDateComponents>& components) const {
  if (!components || !isWithinReach(components->fields())) return nullptr;

  const std::lock_guard lock(_state->mutex);
  WallClock clock(*_state->calendar);
  // The time of day is added on the wall clock, before the zone is applied, so instantAt settles a
  // time that the zone skips or repeats.
  const Seconds wallTime = clock.startOfDay(components->fields()) + timeOfDay(components->fields());
  if (!clock.succeeded()) return nullptr;
  return NSDate::dateWithTimeIntervalSince1970(
      static_cast<NSTimeInterval>(_state->zone->rules().instantAt(wallTime)));
}

Ref<NSDate> NSCalendar::dateByAddingComponents(const Ref<NSDateComponents>& amounts,
                                               const Ref<NSDate>& date) const {
  const auto start = instantOfDate(date);
  if (!start || !amounts || !isWithinReach(amounts->fields())) return nullptr;

  const std::lock_guard lock(_state->mutex);
  const ZoneRules& rules = _state->zone->rules();
  const Seconds startWallTime = rules.wallTimeAt(*start);
  WallClock clock(*_state->calendar);
  clock.setTime(startWallTime);
  clock.addDateFields(amounts->fields());
  const Seconds wallTime = clock.time();
  if (!clock.succeeded() || std::abs(wallTime) >= kFarthestInstant) return nullptr;

  // A date in a repeated hour stays on its own side of the transition while its day is the same.
  const Seconds moved = wallTime == startWallTime ? 0 : rules.instantAt(wallTime) - *start;
  // The move is added to the date's own interval, so a fraction of a second in it is kept. The
  // time of day comes after the zone conversion and therefore counts as elapsed time.
  return NSDate::dateWithTimeIntervalSinceReferenceDate(
      date->timeIntervalSinceReferenceDate() +
      static_cast<NSTimeInterval>(moved + timeOfDay(amounts->fields())));
}

NSRange NSCalendar::rangeOfUnit(NSCalendarUnit smaller, NSCalendarUnit larger,
                                const Ref<NSDate>& date) const {
  const auto instant = instantOfDate(date);
  if (!instant) return NSNotFoundRange;

  const std::lock_guard lock(_state->mutex);
  WallClock clock(*_state->calendar);
  clock.setTime(_state->zone->rules().wallTimeAt(*instant));
  NSInteger length = 0;
  // At most one of the three pairs matches, which matters because each count moves the calendar.
  // Units are compared whole, so a combination of bits matches none and the length stays 0.
  if (smaller == NSDayCalendarUnit && larger == NSMonthCalendarUnit) length = clock.daysInMonth();
  if (smaller == NSDayCalendarUnit && larger == NSYearCalendarUnit) length = clock.daysInYear();
  if (smaller == NSMonthCalendarUnit && larger == NSYearCalendarUnit) length = clock.monthsInYear();
  return clock.succeeded() && length > 0 ? NSRange{1, static_cast<NSUInteger>(length)} : NSNotFoundRange;
}

}  // namespace zv

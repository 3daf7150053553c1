/*
 * Checks calendar arithmetic against known dates: instants become fields, fields become instants,
 * and amounts are added in between. Expected values are mostly instants in GMT, while the
 * calendars work in a named zone, so each case also checks the zone's offset at that moment. Input
 * that is too large to compute with must give null and not a wrapped date. The later tests cover
 * the user's locale, the sharing of one calendar by several threads, and a dated zone that can no
 * longer be loaded. The zone cases rely on the system's zone rules.
 */
#include <cmath>
#include <thread>

#include "Tests/Support/Dates.h"
#include "Tests/Support/Testing.h"

namespace zv {
namespace {

using test::calendarIn;
using test::gmtDate;

constexpr NSCalendarUnit kDayUnits =
    NSEraCalendarUnit | NSYearCalendarUnit | NSMonthCalendarUnit | NSDayCalendarUnit;
constexpr NSCalendarUnit kTimeUnits = NSHourCalendarUnit | NSMinuteCalendarUnit | NSSecondCalendarUnit;

Ref<NSDate> dateFrom(const Ref<NSCalendar>& calendar, const DateFields& fields) {
  return calendar->dateFromComponents(NSDateComponents::components(fields));
}

// Takes one instant through each calendar and compares it with known fields, then sends a date
// from each Gregorian month through the fields and back.
TEST(NSCalendar, EveryKindOfCalendarConvertsBothWays) {
  // The year, month and day of 12 May 2009.
  const std::tuple<const char*, NSInteger, NSInteger, NSInteger> cases[] = {
      {"gregorian", 2009, 5, 12},
      {"iso8601", 2009, 5, 12},
      {"buddhist", 2552, 5, 12},
      {"japanese", 21, 5, 12},
      {"roc", 98, 5, 12},
      {"coptic", 1725, 9, 4},
      {"ethiopic", 2001, 9, 4},
      {"ethiopic-amete-alem", 7501, 9, 4},
      {"hebrew", 5769, 9, 18},
      {"persian", 1388, 2, 22},
      {"indian", 1931, 2, 22},
      {"chinese", 26, 4, 18},
      {"dangi", 26, 4, 18},
      {"islamic-civil", 1430, 5, 17},
      {"islamic-tbla", 1430, 5, 18},
      {"islamic-umalqura", 1430, 5, 17},
      {"islamic", 1430, 5, 17},
      {"islamic-rgsa", 1430, 5, 17}};
  for (const auto& [identifier, year, month, day] : cases) {
    SCOPED_TRACE(identifier);
    const auto calendar = calendarIn("America/Mexico_City", identifier);
    EXPECT_EQ(calendar->calendarIdentifier(), identifier);
    // 18:00 GMT is 13:00 in Mexico City, so the local day is 12 May as well.
    const auto known = calendar->components(kDayUnits, gmtDate(2009, 5, 12, 18));
    EXPECT_EQ(std::tuple(known->year(), known->month(), known->day()), std::tuple(year, month, day));

    for (unsigned gregorianMonth = 1; gregorianMonth <= 12; ++gregorianMonth) {  // A Chinese leap month too.
      const auto date = gmtDate(2009, gregorianMonth, 5, 3, 4, 5);
      const auto fields = calendar->components(kDayUnits | kTimeUnits, date);
      // The fields have to carry more than the numbers. 5 July 2009 lies in the leap fifth month
      // of the Chinese year, and without that mark it would come back as a day in the ordinary
      // fifth month.
      EXPECT_EQUAL_OBJECTS(calendar->dateFromComponents(fields), date);
    }
    const auto later =
        calendar->dateByAddingComponents(NSDateComponents::components({.year = 2}), gmtDate(2009, 5, 12, 18));
    EXPECT_EQ(calendar->components(kDayUnits, later)->year(), year + 2);
  }
  // An unknown identifier gives null and no fallback calendar.
  EXPECT_EQ(NSCalendar::calendarWithIdentifier("martian"), nullptr);
}

// Fields that are left out take their first value, and fields beyond their range carry over. Month
// 13, day 32, hour 25 of 2009 is January 2010, then 1 February, then 01:00 on 2 February in
// Berlin, which is midnight GMT.
TEST(NSCalendar, FieldsResolveToADate) {
  const auto berlin = calendarIn("Europe/Berlin");
  berlin->setFirstWeekday(2);
  // With weeks that start on Monday and need four days, 1 to 3 May 2009 is too short for a week 1.
  // Week 2 of that month is therefore 11 to 17 May, and its Tuesday is the 12th.
  berlin->setMinimumDaysInFirstWeek(4);
  // Both clock changes use the offset from before the change. The skipped 02:30 counts as +1 hour
  // and gives 01:30 GMT, and the repeated 02:30 counts as +2 hours, its first pass, and gives
  // 00:30 GMT. The year 2^32 + 2009 would turn into 2009 if it were cut to 32 bits, so null shows
  // that the range is checked.
  const std::pair<DateFields, Ref<NSDate>> cases[] = {
      {{.year = 2009}, gmtDate(2008, 12, 31, 23)},
      {{.year = 2009, .month = 13, .day = 32, .hour = 25}, gmtDate(2010, 2, 2, 0)},
      {{.year = 2009, .day = 132, .hour = 2}, gmtDate(2009, 5, 12)},
      {{.year = 2009, .week = 1, .weekday = 2, .hour = 1}, gmtDate(2008, 12, 29)},
      {{.weekday = 1, .hour = 1, .weekOfYear = 53, .yearForWeekOfYear = 2009}, gmtDate(2010, 1, 3)},
      {{.year = 2009, .month = 5, .weekday = 3, .hour = 2, .weekOfMonth = 2}, gmtDate(2009, 5, 12)},
      {{.year = 2009, .month = 5, .weekday = 6, .weekdayOrdinal = 2, .hour = 2}, gmtDate(2009, 5, 8)},
      {{.year = 2009, .month = 5, .weekday = 1, .weekdayOrdinal = -1, .hour = 2}, gmtDate(2009, 5, 31)},
      // A skipped time and a repeated one.
      {{.year = 2026, .month = 3, .day = 29, .hour = 2, .minute = 30}, gmtDate(2026, 3, 29, 1, 30)},
      {{.year = 2026, .month = 10, .day = 25, .hour = 2, .minute = 30}, gmtDate(2026, 10, 25, 0, 30)},
      // Too large to compute with.
      {{.year = (NSInteger{1} << 32) + 2009}, nullptr},
      {{.year = 2009, .day = std::numeric_limits<NSInteger>::min()}, nullptr},
      {{.year = 2009, .hour = NSUndefinedDateComponent - 1}, nullptr},
  };
  for (const auto& [fields, expected] : cases) EXPECT_EQUAL_OBJECTS(dateFrom(berlin, fields), expected);

  const auto gmt = calendarIn("GMT");
  // 10 October 1582 does not exist in a calendar that switches from Julian to Gregorian in that
  // month. Here the Gregorian rules run back without a gap.
  EXPECT_EQUAL_OBJECTS(dateFrom(gmt, {.year = 1582, .month = 10, .day = 10}), gmtDate(1582, 10, 10));
  // There is no year 0 between the eras, so year 45 of era 0 is year -44 in a plain count.
  EXPECT_EQUAL_OBJECTS(dateFrom(gmt, {.era = 0, .year = 45, .month = 3, .day = 15}), gmtDate(-44, 3, 15));
  // An infinite-looking or undefined interval has no fields, so the whole result is null.
  for (const double interval : {1e300, std::nan("")}) {
    EXPECT_EQ(gmt->components(kDayUnits, make<NSDate>(interval)), nullptr);
  }
}

TEST(NSCalendar, ComponentsHoldJustTheUnitsAskedFor) {
  const auto calendar = calendarIn("Asia/Tokyo");
  calendar->setFirstWeekday(2);
  calendar->setMinimumDaysInFirstWeek(4);
  const auto date = gmtDate(2008, 12, 28, 20, 4, 5);
  // In Tokyo the instant is 05:04:05 on Monday 29 December 2008. That Monday opens the first week
  // of 2009, so the last two fields say week 1 of 2009 although the year field says 2008.
  EXPECT_EQ(calendar->components(~NSCalendarUnit{0}, date)->fields(),
            (DateFields{1, 2008, 12, 29, 1, 2, 5, 5, 4, 5, 4, 5, 1, 2009}));
  // The comparison covers the whole struct, so a field that was filled without being asked for
  // fails the test.
  EXPECT_EQ(calendar->components(NSHourCalendarUnit, date)->fields(), DateFields{.hour = 5});
}

TEST(NSCalendar, DaysAreAddedOnTheWallClockAndHoursAsElapsedTime) {
  // Egypt took up daylight saving again in 2023.
  const auto cairo = calendarIn("Africa/Cairo");
  // Cairo moves from +2 to +3 hours as 26 April 2024 begins. Noon on the 25th is 10:00 GMT; one
  // day later noon is 09:00 GMT, while 24 hours later it is 10:00 GMT. At 21:30 GMT on 31 October
  // the clock shows 23:30 for the second time, and rebuilding the date from the clock would fall
  // back to the first pass, an hour early. A day that the target month lacks becomes its last day.
  const std::tuple<Ref<NSDate>, DateFields, Ref<NSDate>> cases[] = {
      {gmtDate(2024, 4, 25, 10), {.day = 1}, gmtDate(2024, 4, 26, 9)},
      {gmtDate(2024, 4, 25, 10), {.hour = 24}, gmtDate(2024, 4, 26, 10)},
      {gmtDate(2024, 5, 2, 9), {.week = -1}, gmtDate(2024, 4, 25, 10)},
      {gmtDate(2024, 10, 31, 21, 30), {.minute = 1}, gmtDate(2024, 10, 31, 21, 31)},  // The repeated hour.
      {gmtDate(2024, 1, 31, 10), {.month = 1}, gmtDate(2024, 2, 29, 10)},
      {gmtDate(2024, 2, 29, 10), {.year = 1}, gmtDate(2025, 2, 28, 10)},
      {gmtDate(2024, 1, 1), {.day = NSInteger{1} << 32}, nullptr},
  };
  for (const auto& [date, amounts, expected] : cases) {
    EXPECT_EQUAL_OBJECTS(cairo->dateByAddingComponents(NSDateComponents::components(amounts), date),
                         expected);
  }
}

TEST(NSCalendar, RangesCountLeapDaysAndLeapMonths) {
  const auto length = [](const char* identifier, NSCalendarUnit smaller, NSCalendarUnit larger, int year) {
    // By 27 February the Chinese new year has passed, so the Chinese year asked about begins in
    // the Gregorian year given.
    return calendarIn("GMT", identifier)->rangeOfUnit(smaller, larger, gmtDate(year, 2, 27)).length;
  };
  EXPECT_EQ(length("gregorian", NSDayCalendarUnit, NSMonthCalendarUnit, 2000), 29);
  // 1500 is a leap year by the Julian rule but not by the Gregorian one, so 366 would show a
  // switch of calendars.
  EXPECT_EQ(length("gregorian", NSDayCalendarUnit, NSYearCalendarUnit, 1500), 365);
  EXPECT_EQ(length("hebrew", NSMonthCalendarUnit, NSYearCalendarUnit, 2023), 12);
  EXPECT_EQ(length("hebrew", NSMonthCalendarUnit, NSYearCalendarUnit, 2024), 13);
  EXPECT_EQ(length("chinese", NSMonthCalendarUnit, NSYearCalendarUnit, 2023), 13);
  EXPECT_EQ(length("chinese", NSMonthCalendarUnit, NSYearCalendarUnit, 2024), 12);
}

TEST(NSCalendar, TheCurrentCalendarFollowsTheUsersLocale) {
  const std::tuple<const char*, const char*, NSUInteger> cases[] = {
      {"en_US.UTF-8", "gregorian", 1}, {"de_DE.UTF-8", "gregorian", 2}, {"th_TH.UTF-8", "buddhist", 1}};
  for (const auto& [locale, identifier, firstWeekday] : cases) {
    const test::ScopedVariable variable("LC_ALL", locale);
    // The calendar is asked for again after each change of the variable, so one that was kept from
    // the first locale would fail here.
    EXPECT_EQ(NSCalendar::currentCalendar()->calendarIdentifier(), identifier);
    EXPECT_EQ(NSCalendar::currentCalendar()->firstWeekday(), firstWeekday);
  }
}

TEST(NSCalendar, ThreadsShareOneCalendar) {
  const auto calendar = calendarIn("Europe/Berlin");
  // The threads are joined when this vector is destroyed. It is declared after the calendar, so
  // the calendar outlives them.
  std::vector<std::jthread> threads;
  for (int year = 2000; year < 2004; ++year) {
    // The year is captured by value because the loop goes on changing it while the thread runs.
    threads.emplace_back([&calendar, year] {
      const auto date = gmtDate(year, 6, 1);
      for (int i = 0; i < 2000; ++i) {
        ASSERT_TRUE(
            date->isEqual(calendar->dateFromComponents(calendar->components(kDayUnits | kTimeUnits, date))));
      }
    });
  }
}

TEST(NSCalendarDate, AnArchivedZoneThatIsUnknownHereLeavesItsOffset) {
  const auto date = test::inZone(gmtDate(2009, 5, 12, 10), "America/St_Johns");
  const auto archive = NSArchiver::archivedDataWithRootObject(date);
  EXPECT_EQ(cast<NSCalendarDate>(NSUnarchiver::unarchiveObjectWithData(archive))->timeZone(),
            date->timeZone());

  const test::ScratchFolder empty;
  // With an empty zone folder the name cannot be loaded again, so the offset in the archive has to
  // do: 10:00 GMT at -0230 is 07:30.
  const test::ScopedVariable folder("TZDIR", empty.path().c_str());
  EXPECT_EQ(NSUnarchiver::unarchiveObjectWithData(archive)->description(), "2009-05-12 07:30:00 -0230");
}

}  // namespace
}  // namespace zv

/*
 * Checks conversions between plain dates and calendar dates, which carry a zone, then arithmetic
 * on hours and days, and last the two formatters. Most cases pick an instant whose hour or day
 * differs between GMT, the default zone and the date's own zone, so that using the wrong zone
 * changes the result.
 */
#include "Tests/Support/Dates.h"
#include "Tests/Support/Testing.h"
#include "ZVFoundation/Source/Dates/NSCalendarDate+ZVExtensions.h"
#include "ZVFoundation/Source/Dates/NSDate+ZVExtensions.h"
#include "ZVFoundation/Source/Dates/ZVDateOrStringFormatter.h"
#include "ZVFoundation/Source/Dates/ZVDateTitleFormatter.h"

namespace zv {
namespace {

using test::gmtDate;
using test::inZone;

TEST(DateExtensions, ConversionsKeepTheInstantAndACalendarDatesZone) {
  const test::ScopedDefaultZone zone("Europe/Berlin");
  const auto plain = gmtDate(2009, 5, 12, 10);
  const auto inTokyo = inZone(plain, "Asia/Tokyo");

  EXPECT_EQ(dateFromCalendarDate(inTokyo)->description(), "2009-05-12 10:00:00 +0000");
  // A plain date takes the default zone, so 10:00 GMT reads 12:00 in Berlin's summer. A calendar
  // date keeps its own zone, but the result is a new object.
  EXPECT_EQ(calendarDateFromDate(plain)->description(), "2009-05-12 12:00:00 +0200");
  EXPECT_EQ(calendarDateFromDate(inTokyo)->description(), "2009-05-12 19:00:00 +0900");
  EXPECT_NE(calendarDateFromDate(inTokyo), inTokyo);
  EXPECT_EQ(dateByAddingTimeInterval(plain, -60)->description(), "2009-05-12 09:59:00 +0000");
  // Passing the date as a plain NSDate still gives a calendar date in Tokyo's zone.
  EXPECT_EQ(dateByAddingTimeInterval(Ref<NSDate>(inTokyo), 60)->description(), "2009-05-12 19:01:00 +0900");
  EXPECT_EQ(dateFromCalendarDate(nullptr), nullptr);
  EXPECT_EQ(calendarDateFromDate(nullptr), nullptr);
}

TEST(DateExtensions, TheNextHourIsAFullOneOfTheDatesOwnZone) {
  struct Case {
    Ref<NSCalendarDate> date;
    Ref<NSDate> next;
    // Filled in just where the two functions differ; otherwise both must give the same hour.
    Ref<NSDate> exceptAt23 = next;
  };
  // In Kolkata 18:00 GMT is 23:30, so the next full hour is midnight, 18:30 GMT; the other
  // function stays in the day and goes back to 23:00, which is 17:30 GMT. In Berlin 01:30 GMT is
  // the second 02:30, and 03:00 follows at 02:00 GMT.
  const Case cases[] = {
      {dateByAddingTimeInterval(inZone(gmtDate(2009, 5, 12, 10, 59, 30), "GMT"), 0.5),
       gmtDate(2009, 5, 12, 11)},
      {inZone(gmtDate(2009, 5, 12, 10), "GMT"), gmtDate(2009, 5, 12, 11)},
      {inZone(gmtDate(2009, 5, 12, 22, 30), "GMT"), gmtDate(2009, 5, 12, 23)},
      {inZone(gmtDate(2009, 5, 12, 18), "Asia/Kolkata"), gmtDate(2009, 5, 12, 18, 30),
       gmtDate(2009, 5, 12, 17, 30)},
      // The second 02:30 of a night that has two.
      {inZone(gmtDate(2009, 10, 25, 1, 30), "Europe/Berlin"), gmtDate(2009, 10, 25, 2)},
  };
  for (const auto& [date, next, exceptAt23] : cases) {
    EXPECT_EQUAL_OBJECTS(dateToNextHour(date), next);
    EXPECT_EQUAL_OBJECTS(dateToNextHourExceptAt23rdHour(date), exceptAt23);
    EXPECT_EQ(dateToNextHour(date)->timeZone(), date->timeZone());
  }
  EXPECT_EQ(secondOfDay(inZone(gmtDate(2009, 5, 12, 18, 1, 2), "Asia/Kolkata")), 23 * 3600 + 31 * 60 + 2);
}

TEST(DateExtensions, ADayKeepsItsLocalDateWithOrWithoutATime) {
  struct StoppedClock : Clock {
    NSTimeInterval now() const override { return gmtDate(2020, 1, 1, 7, 8, 9)->timeIntervalSince1970(); }
  };
  const ScopedService<Clock> clock(make<StoppedClock>());
  const test::ScopedDefaultZone zone("Europe/Berlin");
  // 14:30 GMT is 00:30 on the 13th in Brisbane, and that local day is kept. Without a time it
  // becomes noon GMT. With one, the clock's 07:08:09 GMT is read as Berlin's winter time,
  // 08:08:09, and then set on the day in May, at +0200.
  const auto may13InBrisbane = inZone(gmtDate(2009, 5, 12, 14, 30), "Australia/Brisbane");
  EXPECT_EQ(dateWithoutCurrentTime(may13InBrisbane)->description(), "2009-05-13 12:00:00 +0000");
  EXPECT_EQ(dateWithCurrentTime(may13InBrisbane)->description(), "2009-05-13 08:08:09 +0200");
}

TEST(DateFormatters, ATitleIsInTheUsersLanguageAndZone) {
  const test::ScopedDefaultZone zone("Asia/Tokyo");
  const std::tuple<const char*, const char*, const char*> cases[] = {
      {"en_US.UTF-8", "Tuesday, May 12, 2009", "Tuesday May 12"},
      {"de_DE.UTF-8", "Dienstag, 12. Mai 2009", "Dienstag Mai 12"},
      {"ja_JP.UTF-8", "2009年5月12日火曜日", "火曜日 5月 12"}};
  for (const auto& [locale, full, custom] : cases) {
    const test::ScopedVariable variable("LC_ALL", locale);
    // 20:00 GMT on the 11th is already 05:00 on the 12th in Tokyo.
    EXPECT_EQ(ZVDateTitleFormatter::stringForDate(gmtDate(2009, 5, 11, 20)), full);
    EXPECT_EQ(ZVDateTitleFormatter::stringForDate(gmtDate(2009, 5, 11, 20), "%A %B %e"), custom);
  }
  EXPECT_EQ(ZVDateTitleFormatter::stringForDate(nullptr), nullptr);
}

TEST(DateFormatters, ReadyMadeTextPassesThrough) {
  ZVDateOrStringFormatter formatter;
  formatter.setDateStyle(NSDateFormatterMediumStyle);
  const auto text = make<NSMutableString>(u"Someday");
  // A string comes back as it was given, a date is formatted, and an object of another class gives
  // null.
  EXPECT_EQ(formatter.stringForObjectValue(text), text);
  EXPECT_EQ(formatter.stringForObjectValue(gmtDate(2009, 5, 12)), "May 12, 2009");
  EXPECT_EQ(formatter.stringForObjectValue(NSArray::array()), nullptr);
}

}  // namespace
}  // namespace zv

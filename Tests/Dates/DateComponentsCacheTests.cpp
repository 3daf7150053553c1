/*
 * Checks how date components compare and print, and the cache that converts dates to components
 * and back. An entry is found by the calendar's identifier and zone together with the date or the
 * components, not by the calendar object. Several tests therefore expect the very same object from
 * separate calls.
 */
#include <thread>

#include "Tests/Support/Dates.h"
#include "Tests/Support/Testing.h"
#include "ZVFoundation/Source/Dates/ZVDateComponentsCache.h"

namespace zv {
namespace {

using test::calendarIn;
using test::gmtDate;

constexpr auto components = NSDateComponents::components;

TEST(DateComponents, AreEqualByTheirTenOlderFields) {
  const auto day = components({.year = 2009, .month = 5, .day = 12, .second = -1});
  const auto same =
      components({.year = 2009, .month = 5, .day = 12, .second = -1, .quarter = 2, .weekOfYear = 20});
  EXPECT_TRUE(day->isEqual(same));
  // The hash adds up the older fields that are set, 2009 + 5 + 12 - 1 = 2025; the quarter and
  // weekOfYear are left out, as in isEqual.
  EXPECT_EQ(same->hash(), 2009 + 5 + 12 - 1);
  EXPECT_FALSE(day->isEqual(components({.year = 2009, .month = 12, .day = 5, .second = -1})));
  EXPECT_FALSE(day->isEqual(components({.year = 2009, .month = 5, .day = 12, .hour = 0, .second = -1})));
  EXPECT_FALSE(day->isEqual("2009-05-12"));

  // The values are given in the order of declaration, where day comes before week, though the text
  // prints week first. The fourteenth field is left unset and prints as the largest 64-bit
  // integer.
  const std::string text =
      components({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13})->description()->UTF8String();
  EXPECT_EQ(text.substr(text.find('\n')),
            "\nera = 1\nyear = 2\nmonth = 3\nweek = 5\nday = 4\nweekday = 6\nweekdayOrdinal = 7\nhour = 8"
            "\nminute = 9\nsecond = 10\nquarter = 11\nweekOfMonth = 12\nweekOfYear = 13"
            "\nyearForWeekOfYear = 9223372036854775807");
}

TEST(DateComponentsCache, EntriesBelongToACalendarIdentifierAndAZone) {
  ZVDateComponentsCache cache(NSYearCalendarUnit | NSHourCalendarUnit);
  const auto calendar = calendarIn("GMT");
  const auto cached = cache.calendarComponentsFromDate(calendar, gmtDate(2009, 5, 12));
  EXPECT_EQ(cached->fields(), (DateFields{.year = 2009, .hour = 0}));

  EXPECT_EQ(cache.calendarComponentsFromDate(calendarIn("GMT", "buddhist"), gmtDate(2009, 5, 12))->year(),
            2552);
  // The same calendar object now needs another entry: midnight GMT is 9:00 in Tokyo.
  calendar->setTimeZone(NSTimeZone::timeZoneWithName("Asia/Tokyo"));
  EXPECT_EQ(cache.calendarComponentsFromDate(calendar, gmtDate(2009, 5, 12))->hour(), 9);

  // Neither another first weekday nor the zone of the date itself makes a new entry.
  const auto fromMonday = calendarIn("GMT");
  fromMonday->setFirstWeekday(2);
  EXPECT_EQ(cache.calendarComponentsFromDate(fromMonday, test::inZone(gmtDate(2009, 5, 12), "Asia/Tokyo")),
            cached);
}

TEST(DateComponentsCache, KeysAreCopiesOfEveryFieldThatMatters) {
  ZVDateComponentsCache cache(NSDayCalendarUnit);
  const auto calendar = calendarIn("GMT");
  const auto key = components({.year = 2009, .weekOfYear = 2});
  const auto secondWeek = cache.calendarDateFromComponents(calendar, key);
  EXPECT_EQUAL_OBJECTS(secondWeek, gmtDate(2009, 1, 4));

  // Changing the key after its use must not touch the stored entry, or the last lookup for week 2
  // would not find it. isEqual ignores weekOfYear, so it could not tell weeks 2 and 3 apart as
  // keys.
  key->setWeekOfYear(3);
  EXPECT_EQUAL_OBJECTS(cache.calendarDateFromComponents(calendar, key), gmtDate(2009, 1, 11));
  EXPECT_EQ(
      cache.calendarDateFromComponents(calendar, components({.year = 2009, .quarter = 1, .weekOfYear = 2})),
      secondWeek);
}

TEST(DateComponentsCache, AConversionThatFailsGivesNil) {
  ZVDateComponentsCache cache(NSDayCalendarUnit);
  const auto calendar = calendarIn("GMT");
  EXPECT_EQ(cache.calendarDateFromComponents(calendar, components({.year = 1'000'000'000})), nullptr);
  EXPECT_EQ(cache.calendarDateFromComponents(calendar, nullptr), nullptr);
  EXPECT_EQ(cache.calendarComponentsFromDate(calendar, make<NSDate>(1e300)), nullptr);
  EXPECT_EQ(cache.calendarComponentsFromDate(calendar, nullptr), nullptr);
}

TEST(DateComponentsCache, ThreadsAllGetTheSameObjects) {
  ZVDateComponentsCache cache(NSHourCalendarUnit);
  const Ref<NSCalendar> calendars[] = {calendarIn("GMT"), calendarIn("Asia/Tokyo")};
  std::array<std::vector<Ref<NSDateComponents>>, 4> seen;
  {
    std::vector<std::jthread> threads;
    for (auto& results : seen) {
      // Each thread fills its own vector and shares just the cache. The threads are joined at the
      // end of the enclosing block, so the results are complete before they are compared.
      threads.emplace_back([&] {
        for (int i = 0; i < 2000; ++i) {
          results.push_back(cache.calendarComponentsFromDate(calendars[i % 2], gmtDate(2009, 1, 1, i)));
        }
      });
    }
  }
  for (const auto& results : seen) EXPECT_TRUE(results == seen[0]);
}

}  // namespace
}  // namespace zv

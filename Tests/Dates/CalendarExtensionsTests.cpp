/*
 * Checks the weekday and month names of a calendar and the grid of day numbers that shows one
 * month. Names depend on the locale and the kind of calendar, while their rotation and the grid's
 * first cell depend on the first weekday. The expected grids come from a helper that numbers the
 * days from a given cell.
 */
#include <numeric>

#include "Tests/Support/Dates.h"
#include "Tests/Support/Testing.h"
#include "ZVFoundation/Source/Dates/NSCalendar+ZVExtensions.h"

namespace zv {
namespace {

using test::calendarIn;
using test::gmtDate;

Ref<NSString> joined(const Ref<NSArray>& names) { return names->componentsJoinedByString(" "); }

// Cells outside the month hold -1. For example, layout(4, 30) puts 1 to 30 into cells 4 to 33.
// Nothing checks that firstCell + days stays within the array, so the caller must see to it.
ZVMonthLayout layout(NSUInteger firstCell, NSInteger days) {
  ZVMonthLayout cells;
  cells.fill(-1);
  std::iota(&cells[firstCell], &cells[firstCell] + days, 1);
  return cells;
}

TEST(CalendarExtensions, NamesFollowTheLocaleWhateverTheZones) {
  const std::tuple<const char*, const char*, const char*, const char*> cases[] = {
      {"en_US.UTF-8", "Sun Mon Tue Wed Thu Fri Sat",
       "Sunday Monday Tuesday Wednesday Thursday Friday Saturday",
       "January February March April May June July August September October November December"},
      {"de_DE.UTF-8", "Mo. Di. Mi. Do. Fr. Sa. So.",
       "Montag Dienstag Mittwoch Donnerstag Freitag Samstag Sonntag",
       "Januar Februar März April Mai Juni Juli August September Oktober November Dezember"},
      {"ja_JP.UTF-8", "日 月 火 水 木 金 土", "日曜日 月曜日 火曜日 水曜日 木曜日 金曜日 土曜日",
       "1月 2月 3月 4月 5月 6月 7月 8月 9月 10月 11月 12月"}};
  // The default zone and the calendar's zone are most of a day apart, so names made by formatting
  // a date in the wrong one of them could be off by a day.
  const test::ScopedDefaultZone farWest("America/Los_Angeles");
  for (const auto& [locale, shortDays, days, months] : cases) {
    const test::ScopedVariable variable("LC_ALL", locale);
    const auto calendar = calendarIn("Asia/Tokyo");
    EXPECT_EQ(joined(shortWeekdayNames(calendar)), shortDays);
    EXPECT_EQ(joined(weekdayNames(calendar)), days);
    EXPECT_EQ(joined(monthNames(calendar)), months);
  }
}

TEST(CalendarExtensions, OtherCalendarsNameEachOfTheirMonthsOnce) {
  const std::tuple<const char*, NSUInteger, const char*, const char*> cases[] = {
      {ZVCopticCalendar, 13, "Tout", "Nasie"},
      {ZVEthiopicCalendar, 13, "Meskerem", "Pagumen"},
      {ZVEthiopicAmeteAlemCalendar, 13, "Meskerem", "Pagumen"},
      {NSHebrewCalendar, 12, "Tishri", "Elul"},
      {NSIslamicCalendar, 12, "Muharram", "Dhuʻl-Hijjah"},
      {NSChineseCalendar, 12, "First Month", "Twelfth Month"},
      {NSJapaneseCalendar, 12, "January", "December"}};
  for (const auto& [identifier, count, first, last] : cases) {
    const auto calendar = calendarWithCalendarIdentifier(identifier);
    const auto names = monthNames(calendar);
    ASSERT_EQ(names->count(), count) << identifier;
    EXPECT_EQ(names->objectAtIndex(0), first);
    EXPECT_EQ(names->lastObject(), last);
    EXPECT_EQ(joined(shortWeekdayNames(calendar)), "Sun Mon Tue Wed Thu Fri Sat") << identifier;
  }
}

TEST(CalendarExtensions, AWeekMayBeginOnAnyDay) {
  const char* const names[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
  const auto calendar = calendarIn("GMT");
  for (NSUInteger first = 1; first <= 7; ++first) {
    // The calendar gets this weekday only afterwards, so from the second round on it still has the
    // previous one, and the names must follow the argument.
    EXPECT_EQ(weekdayNamesStartingWithWeekday(calendar, static_cast<NSInteger>(first))->objectAtIndex(0),
              names[first - 1]);
    calendar->setFirstWeekday(first);
    EXPECT_EQ(weekdayNames(calendar)->lastObject(), names[lastWeekday(calendar) - 1]);
    // Both months begin on a Sunday.
    EXPECT_EQ(layoutOfMonthForDate(calendar, gmtDate(2009, 2, 1)), layout((8 - first) % 7, 28));
    // With Sunday as 1, a month that begins on a Sunday starts in cell (8 - first) % 7: cell 0 for
    // weeks from Sunday, 6 from Monday, 1 from Saturday. The late hour on the 31st shows that the
    // date need not be near the start of the month.
    EXPECT_EQ(layoutOfMonthForDate(calendar, gmtDate(2009, 3, 31, 23)), layout((8 - first) % 7, 31));
  }
  // These are the nearest values outside the valid range of 1 to 7.
  for (const NSInteger weekday : {0, 8}) {
    EXPECT_EQ(
        test::raisedBy([&] { weekdayNamesStartingWithWeekday(calendar, weekday); }),
        "NSInternalInconsistencyException: Invalid parameter not satisfying: weekday >= 1L && weekday <= 7L");
  }
}

TEST(CalendarExtensions, LayoutsAreRightInAwkwardZonesAndCalendars) {
  // The month is the one that the date falls in by the calendar's zone: 20:00 GMT on 31 January is
  // 05:00 on 1 February in Tokyo, hence 28 days from cell 0. In Apia the skipped 30th keeps its
  // cell, so the grid still runs to 31. A null date gives no layout.
  const std::tuple<const char*, const char*, Ref<NSDate>, std::optional<ZVMonthLayout>> cases[] = {
      {"America/Sao_Paulo", "gregorian", gmtDate(2018, 11, 20), layout(4, 30)},  // The 4th has no midnight.
      {"America/Asuncion", "gregorian", gmtDate(2023, 10, 20), layout(0, 31)},   // The 1st has none.
      {"Pacific/Apia", "gregorian", gmtDate(2011, 12, 20), layout(4, 31)},       // The 30th was left out.
      {"Asia/Tokyo", "gregorian", gmtDate(2009, 1, 31, 20), layout(0, 28)},      // February already.
      {"GMT", "coptic", gmtDate(2023, 9, 8), layout(3, 6)},                      // The short 13th month.
      {"GMT", "hebrew", gmtDate(2024, 2, 20), layout(6, 30)},                    // The leap month Adar I.
      {"GMT", "hebrew", gmtDate(2024, 3, 20), layout(1, 29)},
      {"GMT", "chinese", gmtDate(2023, 4, 1), layout(3, 29)},  // The second month over again.
      {"GMT", "gregorian", nullptr, std::nullopt}};
  for (const auto& [zone, identifier, date, expected] : cases) {
    EXPECT_EQ(layoutOfMonthForDate(calendarIn(zone, identifier), date), expected)
        << zone << ' ' << identifier;
  }
}

TEST(CalendarExtensions, TheDeprecatedCalendarWorksButComplains) {
  const test::CapturedLog log;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  EXPECT_EQ(fastCurrentCalendar()->calendarIdentifier(), NSGregorianCalendar);
#pragma GCC diagnostic pop
  EXPECT_TRUE(log.contains("-[NSCalendar fastCurrentCalendar] is deprecated and shouldn't be used anymore."));
}

}  // namespace
}  // namespace zv

/*
 * Checks the way from an ISO 8601 text to a date: the text is parsed into components and perhaps a
 * zone, and a calendar then turns these into an instant. The zone named in the text goes first,
 * then the calendar's, then the default one. Malformed texts must give null with a logged warning,
 * and numbers too large must not wrap around into valid ones.
 */
#include <ctime>

#include "Tests/Support/Dates.h"
#include "Tests/Support/Testing.h"
#include "ZVFoundation/Source/Dates/NSDate+ZVExtensions.h"
#include "ZVFoundation/Source/Dates/NSDateComponents+ZVExtensions.h"

namespace zv {
namespace {

using test::gmtDate;

constexpr DateFields kMay12{.year = 2009, .month = 5, .day = 12};

constexpr DateFields may12At(NSInteger hour, NSInteger minute, NSInteger second) {
  return {.year = 2009, .month = 5, .day = 12, .hour = hour, .minute = minute, .second = second};
}

TEST(ISO8601, EachFormFillsItsFieldsAndNamesItsZone) {
  struct Case {
    const char* text;
    DateFields fields;
    std::optional<NSInteger> offset = std::nullopt;
  };
  // Weekdays are stored with Sunday as 1. ISO weekday 3, a Wednesday, becomes 4, and ISO weekday 7
  // becomes weekday 1 of the following week, so 2009-W20-7 is stored with week 21. An offset is in
  // seconds: +05:30 is 5 * 3600 + 30 * 60 = 19800.
  const Case cases[] = {
      {"2009-05-12", kMay12},
      {"+20090512", kMay12},
      {" 2009- 05- 12", kMay12},
      {"2009-05", {.year = 2009, .month = 5}},
      {"-0044-03-15", {.year = -44, .month = 3, .day = 15}},
      {"-00440315", {.year = -44, .month = 3, .day = 15}},
      {"2009-13-xx", {.year = 2009, .month = 13, .day = 0}},
      {"2009-132", {.year = 2009, .day = 132}},
      {"2009132", {.year = 2009, .day = 132}},
      {"2009-W20-7", {.year = 2009, .week = 21, .weekday = 1}},
      {"2009W203", {.year = 2009, .week = 20, .weekday = 4}},
      {"2009W20", {.year = 2009, .week = 20, .weekday = 2}},
      {"2009-W20", {.year = 2009, .week = 20}},
      {"2009-05-12T10", may12At(10, 0, 0)},
      {"2009-05-12T1015", may12At(10, 15, 0)},
      {"2009-05-12T10:", may12At(10, 0, 0)},
      {"2009-05-12T::7", may12At(0, 0, 7)},
      {"20090512T101530Z", may12At(10, 15, 30), 0},
      {"2009-05-12T10:15:30.25Z", may12At(10, 15, 30), 0},
      {"2009-05-12T10:15+05:30", may12At(10, 15, 0), 19800},
      {"2009-05-12T10:15-0830", may12At(10, 15, 0), -30600},
      {"2009-05-12T10:15-08", may12At(10, 15, 0), -28800},
      {"2009-05-12TZ", kMay12, 0},
  };
  for (const auto& [text, fields, offset] : cases) {
    SCOPED_TRACE(text);
    // Starting with a zone shows that a successful parse replaces it, with null if the text names
    // none.
    auto zone = NSTimeZone::timeZoneWithName("Asia/Tokyo");
    EXPECT_EQ(initWithISO8601DateString(text, &zone)->fields(), fields);
    EXPECT_EQ(zone, offset ? NSTimeZone::timeZoneForSecondsFromGMT(*offset) : nullptr);
  }
}

TEST(ISO8601, AMalformedTextIsLoggedAndLeavesTheZoneAlone) {
  // A null or empty text fails without a warning. The long numbers test overflow. A Sunday in week
  // 9223372036854775806 would move to the next week, whose number marks an unset field. In 64
  // bits, hour 18446744073709551626 would wrap to 10, and 5124095576030432 hours of offset to 3584
  // seconds.
  const std::pair<const char*, const char*> cases[] = {
      {nullptr, nullptr},
      {"", nullptr},
      {"2009-05-", "date string 2009-05-"},
      {"2009-", "date string 2009-"},
      {"2009--12", "date string 2009--12"},
      {"2009-05--12", "date string 2009-05--12"},
      {"200905", "date string 200905"},
      {"-200905T10", "date string 200905"},
      {"T10:15", "date string "},
      {"9223372036854775807-05-12", "date string 9223372036854775807-05-12"},
      {"2009-W9223372036854775806-7", "date string 2009-W9223372036854775806-7"},
      {"2009-05-12T1015300", "time string 1015300"},
      {"2009-05-12T18446744073709551626:15", "time string 18446744073709551626:15"},
      {"2009-05-12T10:15+5", "time zone string +5"},
      {"2009-05-12T10:15+24:00", "time zone string +24:00"},
      {"2009-05-12T10:15+5124095576030432:00", "time zone string +5124095576030432:00"},
  };
  const auto tokyo = NSTimeZone::timeZoneWithName("Asia/Tokyo");
  for (const auto& [text, warning] : cases) {
    const test::CapturedLog log;
    auto zone = tokyo;
    EXPECT_EQ(initWithISO8601DateString(text, &zone), nullptr);
    EXPECT_EQ(log.entries(), warning ? std::vector{"Warning: Malformed " + std::string(warning) + "."}
                                     : std::vector<std::string>{});
    EXPECT_EQ(dateWithISO8601DateString(text, nullptr, &zone), nullptr);
    EXPECT_EQ(dateWithISO8601DateString<NSCalendarDate>(text, nullptr, &zone), nullptr);
    EXPECT_EQ(zone, tokyo);
  }
  // This caller asks for no zone, so the malformed +5 does not spoil the fields, whereas the same
  // text fails above.
  EXPECT_EQ(initWithISO8601DateString("2009-05-12T10:15+5")->fields(), may12At(10, 15, 0));
}

TEST(ISO8601, WeekdaysConvertBothWays) {
  const auto components = NSDateComponents::components();
  // The week is unset here, and storing a Sunday must not add one to it.
  for (const NSInteger weekday : {NSInteger{1}, NSInteger{6}, NSInteger{7}, NSUndefinedDateComponent}) {
    setISO8601Weekday(components, weekday);
    EXPECT_EQ(ISO8601Weekday(components), weekday);
    EXPECT_EQ(components->week(), NSUndefinedDateComponent);
  }
  components->setWeek(20);
  // 9 is treated like 7, a Sunday, and so becomes weekday 1 of week 21.
  setISO8601Weekday(components, 9);
  EXPECT_EQ(components->fields(), (DateFields{.week = 21, .weekday = 1}));
}

TEST(ISO8601, EveryDayFrom1900To2100ParsesBackInEveryForm) {
  const auto calendar = test::calendarIn("GMT");
  const auto end = static_cast<std::time_t>(gmtDate(2101, 1, 1)->timeIntervalSince1970());
  NSUInteger count = 0;
  for (auto day = static_cast<std::time_t>(gmtDate(1900, 1, 1)->timeIntervalSince1970()); day < end;
       day += 86400) {
    // The calendar's own weeks must not matter.
    calendar->setFirstWeekday(++count / 3 % 7 + 1);
    calendar->setMinimumDaysInFirstWeek(count / 5 % 7 + 1);
    std::tm fields{};
    gmtime_r(&day, &fields);
    for (const char* form : {"%Y-%m-%d", "%Y%m%d", "%Y-%j", "%Y%j", "%G-W%V-%u", "%GW%V%u"}) {
      char text[16];
      std::strftime(text, sizeof text, form, &fields);
      ASSERT_EQ(dateWithISO8601DateString(text, calendar)->timeIntervalSince1970(), day) << text;
    }
  }
}

TEST(ISO8601, TheTextsZoneGoesBeforeTheCalendarsAndTheCalendarStaysAsItWas) {
  const test::ScopedDefaultZone defaultZone("Europe/Berlin");
  const auto tokyo = test::calendarIn("Asia/Tokyo");
  // 2010-W01 begins on 4 January by the ISO rule, although the calendar counts weeks differently.
  // Hour 24 is midnight of the next day. The last two numbers are 2^32 + 2009 and 2^32 + 10, which
  // would look valid if cut to 32 bits.
  const std::tuple<const char*, Ref<NSCalendar>, Ref<NSDate>> cases[] = {
      {"2009-05-12T10:15", nullptr, gmtDate(2009, 5, 12, 8, 15)},
      {"2009-05-12T10:15", tokyo, gmtDate(2009, 5, 12, 1, 15)},
      {"2009-05-12T10:15-08", tokyo, gmtDate(2009, 5, 12, 18, 15)},
      {"2010-W01TZ", tokyo, gmtDate(2010, 1, 4)},
      {"2009-12-31T24:00Z", tokyo, gmtDate(2010, 1, 1)},
      {"-0044-03-15TZ", tokyo, gmtDate(-44, 3, 15)},
      {"4294969305-05-12", tokyo, nullptr},
      {"2009-05-12T4294967306:00", tokyo, nullptr},
  };
  for (const auto& [text, calendar, expected] : cases) {
    EXPECT_EQUAL_OBJECTS(dateWithISO8601DateString(text, calendar), expected) << text;
  }
  // The calendar that was passed in must keep its zone and week settings, even after texts with a
  // zone or a week of their own.
  EXPECT_EQ(tokyo->timeZone()->name(), "Asia/Tokyo");
  EXPECT_EQ(tokyo->firstWeekday(), 1);
  EXPECT_EQ(tokyo->minimumDaysInFirstWeek(), 1);
}

TEST(ISO8601, ACalendarDateTakesTheZoneThatTheTextNames) {
  const test::ScopedDefaultZone defaultZone("Europe/Berlin");
  Ref<NSTimeZone> zone;
  EXPECT_EQ(
      dateWithISO8601DateString<NSCalendarDate>("2009-05-12T10:15+05:30", nullptr, &zone)->description(),
      "2009-05-12 10:15:00 +0530");
  EXPECT_EQ(dateWithISO8601DateString<NSCalendarDate>("2009-05-12T10:15", nullptr, &zone)->description(),
            "2009-05-12 10:15:00 +0200");
  // The second text names no zone, and the calendar date form then leaves the caller's zone alone,
  // so +05:30 is still there. The NSDate form below sets it to null.
  EXPECT_EQ(zone->secondsFromGMT(), 19800);

  dateWithISO8601DateString<NSDate>("2009-05-12T10:15", nullptr, &zone);
  EXPECT_EQ(zone, nullptr);
}

}  // namespace
}  // namespace zv

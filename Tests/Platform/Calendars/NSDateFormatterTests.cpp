/*
 * Checks that dates are written as text and read back to the same instant, by locale style, by
 * Unicode pattern and by percent conversions. Most tables are used in both directions, so an
 * expected text is also input. Zone names and offsets must follow the system's current rules. Text
 * that does not match completely is refused, and one formatter must serve several threads.
 */
#include <thread>

#include "Tests/Support/Dates.h"
#include "Tests/Support/Testing.h"
#include "ZVFoundation/Platform/Calendars/NSDateFormatter.h"

namespace zv {
namespace {

using test::gmtDate;

Ref<NSDateFormatter> formatterIn(const char* zoneName, const char* pattern) {
  auto formatter = make<NSDateFormatter>();
  formatter->setTimeZone(NSTimeZone::timeZoneWithName(zoneName));
  formatter->setDateFormat(pattern);
  return formatter;
}

TEST(NSDateFormatter, StylesFollowTheLocaleAndTheCalendar) {
  const std::tuple<const char*, const char*, const char*, const char*> cases[] = {
      {"en_US", "gregorian", "MMMM d, y", "May 12, 2009"},
      {"de_DE", "gregorian", "d. MMMM y", "12. Mai 2009"},
      {"ja_JP", "gregorian", "y年M月d日", "2009年5月12日"},
      {"ja_JP", "japanese", "Gy年M月d日", "平成21年5月12日"},
      {"en_US", "hebrew", "d MMMM y", "18 Iyar 5769"}};
  // This formatter is given no zone, so reading a bare date back as midnight GMT needs a default
  // zone that is at GMT on that day.
  NSDateFormatter formatter;
  // Without a style or a pattern there is nothing to write, which gives empty text and no error.
  EXPECT_EQ(formatter.stringFromDate(gmtDate(2009, 5, 12)), "");
  formatter.setDateFormat("'replaced by the style'");
  // The style drops the pattern set before it. It also stays in force, so each later change of
  // locale or calendar gives a new pattern.
  formatter.setDateStyle(NSDateFormatterLongStyle);
  for (const auto& [locale, calendar, pattern, text] : cases) {
    formatter.setLocale(NSLocale::localeWithLocaleIdentifier(locale));
    formatter.setCalendar(NSCalendar::calendarWithIdentifier(calendar));
    EXPECT_EQ(formatter.dateFormat(), pattern);
    EXPECT_EQ(formatter.stringFromDate(gmtDate(2009, 5, 12)), text);
    EXPECT_EQUAL_OBJECTS(formatter.dateFromString(text), gmtDate(2009, 5, 12));
  }
}

TEST(NSDateFormatter, TimesAreWrittenAndReadByTheSystemsZoneRules) {
  // The first three zones have changed their rules since 2022.
  const std::tuple<const char*, unsigned, const char*, const char*> cases[] = {
      {"Africa/Cairo", 7, "y-MM-dd HH:mm zzzz", "2025-07-01 15:00 Eastern European Summer Time"},
      {"America/Mexico_City", 7, "y-MM-dd HH:mm zzzz", "2025-07-01 06:00 Central Standard Time"},
      {"Asia/Almaty", 7, "y-MM-dd HH:mm", "2025-07-01 17:00"},
      {"Asia/Almaty", 7, "y-MM-dd HH:mm Z", "2025-07-01 17:00 +0500"},
      {"Asia/Almaty", 7, "y-MM-dd HH:mm VV", "2025-07-01 17:00 Asia/Almaty"},
      {"Europe/Dublin", 7, "y-MM-dd HH:mm zzzz", "2025-07-01 13:00 Irish Standard Time"},
      {"Europe/Dublin", 1, "y-MM-dd HH:mm zzzz", "2025-01-01 12:00 Greenwich Mean Time"},
      {"GMT+0530", 1, "y-MM-dd HH:mm zzzz", "2025-01-01 17:30 GMT+05:30"}};
  for (const auto& [zone, month, pattern, text] : cases) {
    const auto formatter = formatterIn(zone, pattern);
    EXPECT_EQ(formatter->stringFromDate(gmtDate(2025, month, 1, 12)), text);
    // A text without a zone is read in the formatter's own zone; the others name theirs.
    EXPECT_EQUAL_OBJECTS(formatter->dateFromString(text), gmtDate(2025, month, 1, 12)) << text;
  }
}

TEST(NSDateFormatter, PercentConversionsAreUnderstood) {
  const test::ScopedDefaultZone zone("Europe/Berlin");
  // The fraction is there for %F, which writes it as 123 milliseconds.
  const auto date = make<NSDate>(gmtDate(2009, 5, 3, 13, 4, 5)->timeIntervalSinceReferenceDate() + 0.123);
  // A 1 after the percent sign drops the leading zero, so %1m gives 5 where %m gives 05.
  // Conversions that are not known, such as %q, are copied as they stand. Apostrophes are plain
  // text here, although they quote in a Unicode pattern.
  const std::pair<const char*, const char*> cases[] = {
      {"%A, %B %e %Y", "Sunday, May 3 2009"},
      {"%a %b %d %y, day %j and %w", "Sun May 03 09, day 123 and 0"},
      {"%H:%M:%S.%F %I %p", "15:04:05.123 03 PM"},
      {"%z %Z %x", "+0200 Europe/Berlin 5/3/09"},
      {"%1d.%1m. %m%B%d%e", "3.5. 05May033"},
      {"'%e' o'clock, 100%% %q %1 %", "'3' o'clock, 100% %q %1 %"},
      {"", ""}};
  for (const auto& [format, text] : cases) EXPECT_EQ(NSDateFormatter(format).stringFromDate(date), text);
  // The letters of "at" must match as text, not count as pattern letters. 15 o'clock in Berlin in
  // May is 13:00 GMT, with the missing minutes taken as zero.
  EXPECT_EQUAL_OBJECTS(NSDateFormatter("%d.%m.%Y at %H").dateFromString("03.05.2009 at 15"),
                       gmtDate(2009, 5, 3, 13));
}

TEST(NSDateFormatter, TextThatIsNoDateIsRefused) {
  const auto formatter = formatterIn("GMT", "y-MM-dd");
  // 30 February must not roll over into March, and a date followed by other words must not count
  // as read.
  for (const char* text : {"", "soon", "2009-02-30", "2009-05-12 or so"}) {
    Ref<NSObject> value;
    Ref<NSString> complaint;
    EXPECT_FALSE(formatter->getObjectValue(&value, text, &complaint)) << text;
    // A refusal leaves the value null and always brings a reason.
    EXPECT_TRUE(!value && complaint) << text;
  }
  Ref<NSObject> value;
  // The place for the complaint may be null.
  EXPECT_TRUE(formatter->getObjectValue(&value, "2009-05-12", nullptr));
  EXPECT_EQUAL_OBJECTS(value, gmtDate(2009, 5, 12));
}

TEST(NSDateFormatter, ThreadsShareOneFormatter) {
  // Being const, the formatter can only be used through calls that promise not to change it, yet
  // any state it keeps inside is shared by the four threads.
  const NSDateFormatter formatter("%Y %B");
  std::vector<std::jthread> threads;
  for (int year = 2000; year < 2004; ++year) {
    threads.emplace_back([&formatter, year] {
      for (int i = 0; i < 300; ++i) {
        ASSERT_EQ(formatter.stringFromDate(gmtDate(year, 6, 1)), std::to_string(year) + " June");
      }
    });
  }
}

}  // namespace
}  // namespace zv

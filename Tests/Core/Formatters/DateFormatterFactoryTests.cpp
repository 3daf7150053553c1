/*
 * Checks a factory that makes date formatters for a calendar and styles and can drop fields from
 * the locale's pattern. Results are read as the text for one fixed date or as the pattern itself.
 * Asking for too much falls back to the plain formatter.
 */
#include "Tests/Support/Testing.h"
#include "ZVFoundation/Source/Core/Formatters/NSDateFormatter+ZVExtensions.h"

namespace zv {
namespace {

constexpr auto kNone = NSDateFormatterNoStyle;
constexpr auto kShort = NSDateFormatterShortStyle;
constexpr auto kMedium = NSDateFormatterMediumStyle;
constexpr auto kLong = NSDateFormatterLongStyle;
constexpr auto kFull = NSDateFormatterFullStyle;

/// 2024-05-01 09:30:00 GMT
Ref<NSDate> mayDay() { return NSDate::dateWithTimeIntervalSince1970(1714555800); }

TEST(DateFormatterFactory, MakesAFormatterOfTheAskedClassCalendarAndStyles) {
  struct Special : NSDateFormatter {};
  // The template argument sets the class that is made, which this typed reference proves at
  // compile time.
  const Ref<Special> plain = dateFormatterWithCalendar<Special>(nullptr, kLong, kNone);
  EXPECT_EQ(plain->stringFromDate(mayDay()), "May 1, 2024");

  const auto hebrew = NSCalendar::calendarWithIdentifier("hebrew");
  EXPECT_EQ(dateFormatterWithCalendar(hebrew, kLong, kNone)->stringFromDate(mayDay()), "23 Nisan 5784");
  EXPECT_EQ(dateFormatterWithCalendar(hebrew, kLong, kNone, "y")->stringFromDate(mayDay()), "23 Nisan");
}

TEST(DateFormatterFactory, TrimmedPatternsKeepTheUsersOrderAndPunctuation) {
  // The letters in without name the pattern fields to drop. A separator left at the edge goes too,
  // while others stay: de_DE loses the dot after dd.MM along with y, but "d. MMMM" keeps its dot.
  // A letter that the pattern lacks, such as Q, changes nothing here.
  const struct {
    const char* locale;
    NSDateFormatterStyle dateStyle, timeStyle;
    const char* without;
    const char* pattern;
  } cases[] = {
      {"en_US", kMedium, kNone, "y", "MMM d"},
      {"en_US", kFull, kNone, "E", "MMMM d, y"},
      {"en_US", kFull, kNone, "Ed", "MMMM y"},
      {"en_US", kMedium, kNone, "Q", "MMM d, y"},
      {"en_US", kShort, kNone, "dMy", ""},
      {"en_US", kNone, kShort, "a", "h:mm"},
      {"de_DE", kMedium, kNone, "y", "dd.MM"},
      {"de_DE", kFull, kNone, "Ey", "d. MMMM"},
      {"de_DE", kNone, kMedium, "s", "HH:mm"},
      {"ja_JP", kLong, kNone, "y", "M月d日"},
      {"ja_JP", kFull, kNone, "Ed", "y年M月"},
      {"ja_JP", kShort, kNone, "y", "MM/dd"},
      // Quoted literals between fields, before punctuation, at the end and at the start.
      {"en_US", kLong, kShort, "a", "MMMM d, y h:mm"},
      {"de_DE", kLong, kShort, nullptr, "d. MMMM y HH:mm"},
      {"es_ES", kLong, kNone, "", "d MMMM y"},
      {"es_ES", kLong, kNone, "d", "MMMM y"},
      {"eo", kFull, kNone, "Ey", "d- MMMM"},
      {"ru_RU", kLong, kNone, nullptr, "d MMMM y."},
      {"fr_CA", kNone, kMedium, nullptr, "HH mm ss"},
      {"dsb_DE", kNone, kShort, nullptr, "H:mm"},
      {"hsb_DE", kNone, kShort, nullptr, "H:mm."},
      {"nn_NO", kNone, kLong, nullptr, "HH:mm:ss z"},
  };
  for (const auto& each : cases) {
    // Must be set before the formatter is made and stay set for the failure text, which shows the
    // pattern made without a list of fields, so that changed locale data can be told from a wrong
    // cut.
    const test::ScopedVariable locale("LC_ALL", each.locale);
    EXPECT_EQ(dateFormatterWithCalendar(nullptr, each.dateStyle, each.timeStyle, each.without)->dateFormat(),
              each.pattern)
        << each.locale << ": "
        << dateFormatterWithCalendar(nullptr, each.dateStyle, each.timeStyle)->dateFormat()->UTF8String();
  }
}

TEST(DateFormatterFactory, ALetterTooManyGivesThePlainFormatterAndAWarning) {
  const test::CapturedLog log;
  // The short pattern has three fields, and dropping d, M and y is allowed; with a fourth letter
  // the factory catches the exception, logs it and still returns a working formatter.
  EXPECT_EQ(dateFormatterWithCalendar(nullptr, kShort, kNone, "dMyE")->stringFromDate(mayDay()), "5/1/24");
  EXPECT_TRUE(log.contains(
      "Warning: Exception raised in dateFormatterWithCalendar:dateStyle:timeStyle:withoutFields:. "
      "Returning plain date formatter. Exception: "));
}

}  // namespace
}  // namespace zv

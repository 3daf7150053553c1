/*
 * Times turning dates into components, looking them up in a cache, and parsing ISO 8601 text,
 * beside ICU, the plain conversion and strptime. The three date benchmarks draw their dates from
 * one helper, which shows them all once before timing starts. Calendars, cache and text are made
 * outside the timed loops.
 */
#include <unicode/calendar.h>

#include <ctime>
#include <vector>

#include "Benchmarks/Support/Ratio.h"
#include "ZVFoundation/Source/Dates/NSDateComponents+ZVExtensions.h"
#include "ZVFoundation/Source/Dates/ZVDateComponentsCache.h"

namespace zv {
namespace {

constexpr const char* kZoneName = "Europe/Berlin";
constexpr const char* kISO8601Text = "2009-05-12T10:15:30+02:00";
constexpr NSCalendarUnit kUnits = NSYearCalendarUnit | NSMonthCalendarUnit | NSDayCalendarUnit |
                                  NSHourCalendarUnit | NSMinuteCalendarUnit | NSSecondCalendarUnit;

/// Hands `body` one date after another, of as many days as a view of some years draws.
template <class Body>
void forEachIteration(benchmark::State& state, Body body) {
  constexpr std::size_t kDays = 1024;
  std::vector<Ref<NSDate>> dates;
  for (std::size_t day = 0; day < kDays; ++day) {
    // Steps of 86,400 seconds reach 1,788,387,200 for day 1023, nearly three years on, so the
    // dates fall in both summer and winter time.
    dates.push_back(
        NSDate::dateWithTimeIntervalSince1970(1'700'000'000 + 86'400.0 * static_cast<double>(day)));
  }
  // This untimed pass lets `hitCache` meet each date beforehand; without it, its first 1,024 timed
  // lookups would be of dates new to the cache.
  for (const auto& date : dates) body(date);

  std::size_t index = 0;
  for ([[maybe_unused]] auto iteration : state) body(dates[index++ % kDays]);
}

Ref<NSCalendar> makeCalendar() {
  auto calendar = NSCalendar::calendarWithIdentifier(NSGregorianCalendar);
  calendar->setTimeZone(NSTimeZone::timeZoneWithName(kZoneName));
  return calendar;
}

void convert(benchmark::State& state) {
  const auto calendar = makeCalendar();
  forEachIteration(
      state, [&](const Ref<NSDate>& date) { benchmark::DoNotOptimize(calendar->components(kUnits, date)); });
}

void convertWithICU(benchmark::State& state) {
  UErrorCode status = U_ZERO_ERROR;
  // The calendar adopts the time zone passed to it, so nothing else may delete that pointer.
  const std::unique_ptr<icu::Calendar> calendar(
      icu::Calendar::createInstance(icu::TimeZone::createTimeZone(kZoneName), icu::Locale::getUS(), status));
  forEachIteration(state, [&](const Ref<NSDate>& date) {
    // ICU counts milliseconds, hence the factor. It works out the fields only when one is asked
    // for, so the `get` calls below belong to the conversion being timed.
    calendar->setTime(date->timeIntervalSince1970() * 1000, status);
    for (const auto field : {UCAL_YEAR, UCAL_MONTH, UCAL_DATE, UCAL_HOUR_OF_DAY, UCAL_MINUTE, UCAL_SECOND}) {
      benchmark::DoNotOptimize(calendar->get(field, status));
    }
  });
}

void hitCache(benchmark::State& state) {
  const auto calendar = makeCalendar();
  ZVDateComponentsCache cache(kUnits);
  forEachIteration(state, [&](const Ref<NSDate>& date) {
    benchmark::DoNotOptimize(cache.calendarComponentsFromDate(calendar, date));
  });
}

void parse(benchmark::State& state) {
  const Ref<NSString> text = kISO8601Text;
  for ([[maybe_unused]] auto iteration : state) {
    Ref<NSTimeZone> zone;
    benchmark::DoNotOptimize(initWithISO8601DateString(text, &zone));
  }
}

void parseWithStrptime(benchmark::State& state) {
  for ([[maybe_unused]] auto iteration : state) {
    // The fields are cleared each time because strptime need not set those that its format does
    // not name.
    std::tm fields{};
    benchmark::DoNotOptimize(strptime(kISO8601Text, "%Y-%m-%dT%H:%M:%S%z", &fields));
  }
}

const bench::Ratio kConversion("Dates: a date to components / a reused ICU calendar", 2, convert,
                               convertWithICU);
// The floor is the conversion itself, so 0.5 stands for a hit at half its cost.
const bench::Ratio kCacheHit("Dates: a cache hit / the conversion", 0.5, hitCache, convert);
const bench::Ratio kParsing("Dates: ISO 8601 text to components / strptime", 5, parse, parseWithStrptime);

}  // namespace
}  // namespace zv

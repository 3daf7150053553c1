#pragma once

#include <unicode/calendar.h>
#include <unicode/locid.h>

#include <memory>

#include "ZVFoundation/Platform/Calendars/NSLocale.h"
#include "ZVFoundation/Platform/Calendars/Private/ZoneRules.h"

namespace zv {

inline constexpr int kMillisecondsPerSecond = 1000;

inline UDate toUDate(Seconds seconds) { return static_cast<UDate>(seconds) * kMillisecondsPerSecond; }
inline Seconds secondsOfUDate(UDate date) { return nearestInstant(date / kMillisecondsPerSecond); }

/// `locale` with the calendar of this identifier; nil keeps the one that the locale prefers.
icu::Locale makeICULocale(const Ref<NSLocale>& locale, const Ref<NSString>& calendarIdentifier);

/// The locale's calendar in GMT, where ICU's own, older zone rules cannot come into play.
std::unique_ptr<icu::Calendar> makeICUCalendar(const icu::Locale& locale);

/// A zone for ICU's formatters, which ICU names but whose offsets are those of `rules`.
std::unique_ptr<icu::TimeZone> makeICUTimeZone(const Ref<NSString>& name, const ZoneRules& rules);

/// Raises for a failure that only a broken installation or a lack of memory can cause.
void checkICUStatus(UErrorCode status);

}  // namespace zv

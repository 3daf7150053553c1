#pragma once

#include <chrono>

#include "ZVFoundation/Platform/Calendars/NSCalendar.h"
#include "ZVFoundation/Platform/Calendars/NSCalendarDate.h"

namespace zv::test {

/// An instant by its fields in GMT, computed without the library.
inline Ref<NSDate> gmtDate(int year, unsigned month, unsigned day, int hour = 0, int minute = 0,
                           int second = 0) {
  using namespace std::chrono;
  const auto time =
      sys_days(std::chrono::year(year) / month / day) + hours(hour) + minutes(minute) + seconds(second);
  return NSDate::dateWithTimeIntervalSince1970(static_cast<NSTimeInterval>(time.time_since_epoch().count()));
}

inline Ref<NSCalendarDate> inZone(const Ref<NSDate>& date, const char* zoneName) {
  return make<NSCalendarDate>(date->timeIntervalSinceReferenceDate(), NSTimeZone::timeZoneWithName(zoneName));
}

inline Ref<NSCalendar> calendarIn(const char* zoneName, const char* identifier = NSGregorianCalendar) {
  auto calendar = NSCalendar::calendarWithIdentifier(identifier);
  calendar->setTimeZone(NSTimeZone::timeZoneWithName(zoneName));
  return calendar;
}

/// Makes a zone the default for as long as it lives.
class ScopedDefaultZone {
 public:
  explicit ScopedDefaultZone(const char* name) {
    NSTimeZone::setDefaultTimeZone(NSTimeZone::timeZoneWithName(name));
  }
  ScopedDefaultZone(const ScopedDefaultZone&) = delete;
  ScopedDefaultZone& operator=(const ScopedDefaultZone&) = delete;
  ~ScopedDefaultZone() { NSTimeZone::setDefaultTimeZone(nullptr); }
};

}  // namespace zv::test

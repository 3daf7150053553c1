/*
 * Compares, hashes and prints date components. Equality and the hash go through the same list of
 * ten fields, so equal objects have equal hashes; a change to that list alters both together,
 * while the description names its fields separately.
 */
#include "ZVFoundation/Platform/Calendars/NSDateComponents.h"

#include <array>

#include "ZVFoundation/Platform/Values/NSString.h"

namespace zv {
namespace {

std::array<NSInteger, 10> comparedFields(const DateFields& fields) {
  return {fields.era,     fields.year,           fields.month, fields.week,   fields.day,
          fields.weekday, fields.weekdayOrdinal, fields.hour,  fields.minute, fields.second};
}

}  // namespace

bool NSDateComponents::isEqual(const Ref<NSObject>& other) const {
  const auto components = cast<NSDateComponents>(other);
  return components && comparedFields(_fields) == comparedFields(components->_fields);
}

NSUInteger NSDateComponents::hash() const {
  NSUInteger sum = 0;
  for (const NSInteger value : comparedFields(_fields)) {
    // Unsigned addition wraps where a signed sum could overflow. Year 2024 with month 5 gives
    // 2029, and so does year 5 with month 2024; such collisions are left for isEqual to tell
    // apart.
    if (value != NSUndefinedDateComponent) sum += static_cast<NSUInteger>(value);
  }
  return sum;
}

Ref<NSString> NSDateComponents::description() const {
  auto text = make<NSMutableString>();
  text->appendFormat(
      "%@\nera = %ld\nyear = %ld\nmonth = %ld\nweek = %ld\nday = %ld\nweekday = %ld\nweekdayOrdinal = %ld"
      "\nhour = %ld\nminute = %ld\nsecond = %ld",
      NSObject::description(), era(), year(), month(), week(), day(), weekday(), weekdayOrdinal(), hour(),
      minute(), second());
  text->appendFormat("\nquarter = %ld", quarter());
  text->appendFormat("\nweekOfMonth = %ld\nweekOfYear = %ld\nyearForWeekOfYear = %ld", weekOfMonth(),
                     weekOfYear(), yearForWeekOfYear());
  return text;
}

}  // namespace zv

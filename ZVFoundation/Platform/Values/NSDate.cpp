/*
 * Instants held as a double of seconds from the 2001 reference date. The factories convert to that
 * scale, and equality, hash and order all use the one number.
 */
#include "ZVFoundation/Platform/Values/NSDate.h"

#include <cmath>
#include <ctime>
#include <functional>

#include "ZVFoundation/Platform/Machine/Clock.h"
#include "ZVFoundation/Platform/Values/NSString.h"

namespace zv {

Ref<NSDate> NSDate::dateWithTimeIntervalSinceNow(NSTimeInterval seconds) {
  // The clock counts from 1970, so the sum goes through the factory that shifts it to the
  // reference date.
  return dateWithTimeIntervalSince1970(Clock::current()->now() + seconds);
}

Ref<NSDate> NSDate::dateWithTimeIntervalSince1970(NSTimeInterval seconds) {
  return make<NSDate>(seconds - NSTimeIntervalSince1970);
}

Ref<NSDate> NSDate::dateWithTimeIntervalSinceReferenceDate(NSTimeInterval seconds) {
  return make<NSDate>(seconds);
}

namespace {

/// 2,000 Gregorian years, which is how far both distant dates lie from the reference date.
constexpr NSTimeInterval kTwoMillennia = 730485.0 * 24 * 60 * 60;

}  // namespace

Ref<NSDate> NSDate::distantPast() { return make<NSDate>(-kTwoMillennia); }

Ref<NSDate> NSDate::distantFuture() { return make<NSDate>(kTwoMillennia); }

bool NSDate::isEqual(const Ref<NSObject>& other) const {
  const auto* date = dynamic_cast<const NSDate*>(other.get());
  return date && date->_interval == _interval;
}

NSUInteger NSDate::hash() const { return std::hash<double>{}(_interval); }

NSComparisonResult NSDate::compare(const Ref<NSObject>& other) const {
  const auto* date = dynamic_cast<const NSDate*>(other.get());
  return date ? compareValues(_interval, date->_interval) : NSObject::compare(other);
}

Ref<NSString> NSDate::description() const {
  constexpr NSTimeInterval kFarthestWithAYear = 1e16;
  // Written as a negated test so that NaN, for which every comparison is false, also takes this
  // way out. Below the bound, the year fits the int in tm_year.
  if (!(std::abs(_interval) < kFarthestWithAYear)) return NSObject::description();
  // Rounds down, not toward zero: half a second before 1970 becomes -1 and prints as 23:59:59 on
  // 1969-12-31, not as midnight of the next day.
  const auto seconds = static_cast<std::time_t>(std::floor(timeIntervalSince1970()));
  std::tm time{};
  gmtime_r(&seconds, &time);
  return NSString::stringWithFormat("%04d-%02d-%02d %02d:%02d:%02d +0000", time.tm_year + 1900,
                                    time.tm_mon + 1, time.tm_mday, time.tm_hour, time.tm_min, time.tm_sec);
}

}  // namespace zv

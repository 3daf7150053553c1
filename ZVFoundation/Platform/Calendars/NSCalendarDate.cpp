/*
 * Joins an instant to a time zone and works out the calendar fields from the pair on demand. Only
 * the instant and the zone are stored, so each getter and the description convert through the
 * zone's rules again. Building from fields and adding amounts go the other way, through a
 * Gregorian calendar in the same zone, and both return through one helper that drops the fraction.
 * Archiving writes instant, zone name and offset, and the unarchiving constructor has to read them
 * in that order.
 */
#include "ZVFoundation/Platform/Calendars/NSCalendarDate.h"

#include <cmath>

#include "ZVFoundation/Platform/Calendars/NSCalendar.h"
#include "ZVFoundation/Platform/Calendars/Private/ZoneRules.h"

namespace zv {
namespace {

const ArchivedClass<NSCalendarDate> kArchivedCalendarDate;

// A default civil_second is 1970-01-01 00:00:00, so adding the wall time in seconds gives the
// local fields. Instant 0 in a zone at +0200 becomes 1970-01-01 02:00:00.
cctz::civil_second civilTime(const NSCalendarDate& date) {
  return cctz::civil_second() +
         date.timeZone()->rules().wallTimeAt(nearestInstant(date.timeIntervalSince1970()));
}

Ref<NSCalendar> gregorianCalendar(const Ref<NSTimeZone>& zone) {
  auto calendar = NSCalendar::calendarWithIdentifier(NSGregorianCalendar);
  calendar->setTimeZone(zone);
  return calendar;
}

// Floor goes towards the past, so -0.5 becomes -1 where a cast would give 0. A nil date stays nil,
// which is how a failed calendar calculation reaches the caller.
Ref<NSCalendarDate> inZone(const Ref<NSDate>& date, const Ref<NSTimeZone>& zone) {
  return date ? make<NSCalendarDate>(std::floor(date->timeIntervalSinceReferenceDate()), zone) : nullptr;
}

}  // namespace

NSCalendarDate::NSCalendarDate(NSTimeInterval sinceReferenceDate, const Ref<NSTimeZone>& zone)
    : NSDate(sinceReferenceDate) {
  setTimeZone(zone);
}

NSCalendarDate::NSCalendarDate(NSUnarchiver& coder) : NSDate(coder.decodeDouble()) {
  const auto name = coder.decodeObject<NSString>();
  const double offset = coder.decodeDouble();
  // The offset test is a negated comparison so that a NaN fails it too. What passes is less than a
  // day either way, the range that timeZoneForSecondsFromGMT accepts below.
  if (std::isnan(timeIntervalSinceReferenceDate()) || !name || !(std::abs(offset) < kSecondsPerDay)) {
    NSUnarchiver::raiseDamaged();
  }
  _zone = NSTimeZone::timeZoneWithName(name);
  // Only an unknown name falls back to the offset; a known zone wins even if its rules now give
  // another offset than the archived one.
  if (!_zone) _zone = NSTimeZone::timeZoneForSecondsFromGMT(static_cast<NSInteger>(offset));
}

void NSCalendarDate::encodeWithCoder(NSArchiver& coder) const {
  coder.encodeDouble(timeIntervalSinceReferenceDate());
  coder.encodeObject(_zone->name());
  coder.encodeDouble(static_cast<double>(_zone->secondsFromGMTForDate(this)));
}

Ref<NSCalendarDate> NSCalendarDate::date() {
  return make<NSCalendarDate>(NSDate::date()->timeIntervalSinceReferenceDate());
}

Ref<NSCalendarDate> NSCalendarDate::dateWithTimeIntervalSince1970(NSTimeInterval seconds,
                                                                  const Ref<NSTimeZone>& zone) {
  return make<NSCalendarDate>(seconds - NSTimeIntervalSince1970, zone);
}

Ref<NSCalendarDate> NSCalendarDate::dateWithYear(NSInteger year, NSInteger month, NSInteger day,
                                                 NSInteger hour, NSInteger minute, NSInteger second,
                                                 const Ref<NSTimeZone>& zone) {
  const auto calendar = gregorianCalendar(zone);
  const auto fields = NSDateComponents::components(
      {.year = year, .month = month, .day = day, .hour = hour, .minute = minute, .second = second});
  return inZone(calendar->dateFromComponents(fields), calendar->timeZone());
}

void NSCalendarDate::setTimeZone(const Ref<NSTimeZone>& zone) {
  // The default zone is looked up once and kept, so a later change of the default does not reach
  // this date. The other methods use _zone without a check and rely on it being set here.
  _zone = zone ? zone : NSTimeZone::defaultTimeZone();
}

NSInteger NSCalendarDate::yearOfCommonEra() const { return civilTime(*this).year(); }
NSInteger NSCalendarDate::monthOfYear() const { return civilTime(*this).month(); }
NSInteger NSCalendarDate::dayOfMonth() const { return civilTime(*this).day(); }
NSInteger NSCalendarDate::hourOfDay() const { return civilTime(*this).hour(); }
NSInteger NSCalendarDate::minuteOfHour() const { return civilTime(*this).minute(); }
NSInteger NSCalendarDate::secondOfMinute() const { return civilTime(*this).second(); }

Ref<NSCalendarDate> NSCalendarDate::dateByAddingYears(NSInteger years, NSInteger months, NSInteger days,
                                                      NSInteger hours, NSInteger minutes,
                                                      NSInteger seconds) const {
  const auto amounts = NSDateComponents::components(
      {.year = years, .month = months, .day = days, .hour = hours, .minute = minutes, .second = seconds});
  return inZone(gregorianCalendar(_zone)->dateByAddingComponents(amounts, this), _zone);
}

Ref<NSString> NSCalendarDate::description() const {
  const cctz::civil_second time = civilTime(*this);
  // The sign is printed apart and the digits come from the absolute value: -12600 gives -0330.
  // Dividing the negative number would put a sign on both parts, and lose it from the hours of
  // -1800.
  const Seconds offset = _zone->secondsFromGMTForDate(this);
  return NSString::stringWithFormat("%04ld-%02d-%02d %02d:%02d:%02d %s%02ld%02ld", time.year(), time.month(),
                                    time.day(), time.hour(), time.minute(), time.second(),
                                    offset < 0 ? "-" : "+", std::abs(offset) / kSecondsPerHour,
                                    std::abs(offset) % kSecondsPerHour / kSecondsPerMinute);
}

}  // namespace zv

#pragma once

#include <memory>

#include "ZVFoundation/Platform/Calendars/NSDateComponents.h"
#include "ZVFoundation/Platform/Calendars/NSLocale.h"
#include "ZVFoundation/Platform/Calendars/NSTimeZone.h"

namespace zv {

inline constexpr const char* NSGregorianCalendar = "gregorian";
inline constexpr const char* NSBuddhistCalendar = "buddhist";
inline constexpr const char* NSChineseCalendar = "chinese";
inline constexpr const char* NSHebrewCalendar = "hebrew";
inline constexpr const char* NSIslamicCalendar = "islamic";
inline constexpr const char* NSJapaneseCalendar = "japanese";
inline constexpr const char* NSISO8601Calendar = "iso8601";

/// Bits that name the fields of `NSDateComponents`.
using NSCalendarUnit = NSUInteger;
inline constexpr NSCalendarUnit NSEraCalendarUnit = 1U << 1;
inline constexpr NSCalendarUnit NSYearCalendarUnit = 1U << 2;
inline constexpr NSCalendarUnit NSMonthCalendarUnit = 1U << 3;
inline constexpr NSCalendarUnit NSDayCalendarUnit = 1U << 4;
inline constexpr NSCalendarUnit NSHourCalendarUnit = 1U << 5;
inline constexpr NSCalendarUnit NSMinuteCalendarUnit = 1U << 6;
inline constexpr NSCalendarUnit NSSecondCalendarUnit = 1U << 7;
inline constexpr NSCalendarUnit NSWeekCalendarUnit = 1U << 8;
inline constexpr NSCalendarUnit NSWeekdayCalendarUnit = 1U << 9;
inline constexpr NSCalendarUnit NSWeekdayOrdinalCalendarUnit = 1U << 10;
inline constexpr NSCalendarUnit NSQuarterCalendarUnit = 1U << 11;
inline constexpr NSCalendarUnit NSWeekOfMonthCalendarUnit = 1U << 12;
inline constexpr NSCalendarUnit NSWeekOfYearCalendarUnit = 1U << 13;
inline constexpr NSCalendarUnit NSYearForWeekOfYearCalendarUnit = 1U << 14;

/// A way of counting days, in a time zone. Any thread may use it.
///
/// The Gregorian rules hold for every year, also before 1582. A time of day that the zone skips
/// moves on by the length of the gap, and one that it repeats is the earlier of the two. Nil
/// comes back for a nil argument, and for a field that spans more than 100,000 years.
class ZV_EXPORT NSCalendar : public NSObject {
 public:
  ~NSCalendar() override;

  /// A new calendar in the default zone, with the weeks of the user's locale. It takes the
  /// identifier of any Unicode calendar ("coptic", "persian", ...) and gives nil for another.
  static Ref<NSCalendar> calendarWithIdentifier(const Ref<NSString>& identifier);
  /// A new calendar in the default zone, of the kind and with the weeks that a locale prefers.
  static Ref<NSCalendar> calendarForLocale(const Ref<NSLocale>& locale);
  static Ref<NSCalendar> currentCalendar() { return calendarForLocale(NSLocale::currentLocale()); }

  const Ref<NSString>& calendarIdentifier() const { return _identifier; }

  Ref<NSTimeZone> timeZone() const;
  /// Nil stands for the default zone.
  void setTimeZone(const Ref<NSTimeZone>& zone);
  /// 1 is Sunday and 7 is Saturday. Both setters ignore a value outside 1 to 7.
  NSUInteger firstWeekday() const;
  void setFirstWeekday(NSUInteger weekday);
  /// How many days of a year or month the week must hold to count as its first.
  NSUInteger minimumDaysInFirstWeek() const;
  void setMinimumDaysInFirstWeek(NSUInteger days);

  /// The fields that `units` names; the others are undefined.
  Ref<NSDateComponents> components(NSCalendarUnit units, const Ref<NSDate>& date) const;

  /// An undefined field counts as its first value, and one out of range carries over: month 13 is
  /// the first of the next year. A `day` goes before the fields of the week; `quarter` is not read.
  Ref<NSDate> dateFromComponents(const Ref<NSDateComponents>& components) const;

  /// Adds the years, months, weeks and days on the wall clock, then the hours, minutes and seconds
  /// as elapsed time. A day that the new month lacks becomes its last.
  Ref<NSDate> dateByAddingComponents(const Ref<NSDateComponents>& amounts, const Ref<NSDate>& date) const;

  /// How many days the month or year of `date` has, or how many months its year, as a range from 1.
  /// `NSNotFoundRange` for other units and for a nil date.
  NSRange rangeOfUnit(NSCalendarUnit smaller, NSCalendarUnit larger, const Ref<NSDate>& date) const;

  Ref<NSCalendar> copy() const;
  Ref<NSObject> copyObject() const override { return copy(); }

 private:
  struct State;

  NSCalendar(Ref<NSString> identifier, std::unique_ptr<State> state);

  const Ref<NSString> _identifier;
  const std::unique_ptr<State> _state;
};

}  // namespace zv

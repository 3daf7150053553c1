#pragma once

#include "ZVFoundation/Platform/Objects/NSObject.h"

namespace zv {

/// What a field holds while it is not set.
inline constexpr NSInteger NSUndefinedDateComponent = std::numeric_limits<NSInteger>::max();

/// The fields of `NSDateComponents` as a plain value. Months, days and weeks count from 1.
struct DateFields {
  NSInteger era = NSUndefinedDateComponent;
  NSInteger year = NSUndefinedDateComponent;
  NSInteger month = NSUndefinedDateComponent;
  NSInteger day = NSUndefinedDateComponent;
  /// The week of the year; the older name of `weekOfYear`.
  NSInteger week = NSUndefinedDateComponent;
  /// 1 is Sunday and 7 is Saturday, whichever day begins the week.
  NSInteger weekday = NSUndefinedDateComponent;
  /// 2 for the second Friday of a month.
  NSInteger weekdayOrdinal = NSUndefinedDateComponent;
  NSInteger hour = NSUndefinedDateComponent;
  NSInteger minute = NSUndefinedDateComponent;
  NSInteger second = NSUndefinedDateComponent;
  NSInteger quarter = NSUndefinedDateComponent;
  NSInteger weekOfMonth = NSUndefinedDateComponent;
  NSInteger weekOfYear = NSUndefinedDateComponent;
  /// The year to which the week counts, which around New Year may not be `year`.
  NSInteger yearForWeekOfYear = NSUndefinedDateComponent;
  /// The month is the second of its number, as happens in the Chinese calendar.
  bool isLeapMonth = false;

  bool operator==(const DateFields&) const = default;
};

/// A date, or an amount of time, in the units of a calendar.
///
///     auto noon = NSDateComponents::components({.year = 2024, .month = 5, .day = 1, .hour = 12});
class ZV_EXPORT NSDateComponents : public NSObject {
 public:
  explicit NSDateComponents(const DateFields& fields = {}) : _fields(fields) {}

  static Ref<NSDateComponents> components(const DateFields& fields = {}) {
    return make<NSDateComponents>(fields);
  }

  const DateFields& fields() const { return _fields; }

  NSInteger era() const { return _fields.era; }
  NSInteger year() const { return _fields.year; }
  NSInteger month() const { return _fields.month; }
  NSInteger day() const { return _fields.day; }
  NSInteger week() const { return _fields.week; }
  NSInteger weekday() const { return _fields.weekday; }
  NSInteger weekdayOrdinal() const { return _fields.weekdayOrdinal; }
  NSInteger hour() const { return _fields.hour; }
  NSInteger minute() const { return _fields.minute; }
  NSInteger second() const { return _fields.second; }
  NSInteger quarter() const { return _fields.quarter; }
  NSInteger weekOfMonth() const { return _fields.weekOfMonth; }
  NSInteger weekOfYear() const { return _fields.weekOfYear; }
  NSInteger yearForWeekOfYear() const { return _fields.yearForWeekOfYear; }
  bool isLeapMonth() const { return _fields.isLeapMonth; }

  void setEra(NSInteger value) { _fields.era = value; }
  void setYear(NSInteger value) { _fields.year = value; }
  void setMonth(NSInteger value) { _fields.month = value; }
  void setDay(NSInteger value) { _fields.day = value; }
  void setWeek(NSInteger value) { _fields.week = value; }
  void setWeekday(NSInteger value) { _fields.weekday = value; }
  void setWeekdayOrdinal(NSInteger value) { _fields.weekdayOrdinal = value; }
  void setHour(NSInteger value) { _fields.hour = value; }
  void setMinute(NSInteger value) { _fields.minute = value; }
  void setSecond(NSInteger value) { _fields.second = value; }
  void setQuarter(NSInteger value) { _fields.quarter = value; }
  void setWeekOfMonth(NSInteger value) { _fields.weekOfMonth = value; }
  void setWeekOfYear(NSInteger value) { _fields.weekOfYear = value; }
  void setYearForWeekOfYear(NSInteger value) { _fields.yearForWeekOfYear = value; }
  void setLeapMonth(bool value) { _fields.isLeapMonth = value; }

  Ref<NSDateComponents> copy() const { return components(_fields); }

  /// By the ten fields from `era` to `second`; those from `quarter` on take no part.
  bool isEqual(const Ref<NSObject>& other) const override;
  /// The sum of those of the ten fields that are set.
  NSUInteger hash() const override;
  /// The class name and the address, then a line for each field.
  Ref<NSString> description() const override;
  Ref<NSObject> copyObject() const override { return copy(); }

 private:
  DateFields _fields;
};

}  // namespace zv

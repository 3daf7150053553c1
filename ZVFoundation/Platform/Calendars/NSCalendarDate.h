#pragma once

#include "ZVFoundation/Platform/Calendars/NSTimeZone.h"
#include "ZVFoundation/Platform/Formats/NSCoder.h"

namespace zv {

/// An instant with a time zone, in which it has the fields of the Gregorian calendar. The zone
/// takes no part in equality or order. A nil zone stands for the default zone of that moment.
class ZV_EXPORT NSCalendarDate : public NSDate, public NSCoding {
 public:
  explicit NSCalendarDate(NSTimeInterval sinceReferenceDate, const Ref<NSTimeZone>& zone = nullptr);
  /// Where the archived zone is unknown on this machine, the date keeps that zone's offset.
  explicit NSCalendarDate(NSUnarchiver& coder);

  /// Now.
  static Ref<NSCalendarDate> date();
  static Ref<NSCalendarDate> dateWithTimeIntervalSince1970(NSTimeInterval seconds,
                                                           const Ref<NSTimeZone>& zone = nullptr);
  /// Reads the fields as `NSCalendar::dateFromComponents` does, and gives nil where that does.
  static Ref<NSCalendarDate> dateWithYear(NSInteger year, NSInteger month, NSInteger day, NSInteger hour,
                                          NSInteger minute, NSInteger second, const Ref<NSTimeZone>& zone);

  const Ref<NSTimeZone>& timeZone() const { return _zone; }
  /// Keeps the instant, so the fields change.
  void setTimeZone(const Ref<NSTimeZone>& zone);

  NSInteger yearOfCommonEra() const;
  NSInteger monthOfYear() const;
  NSInteger dayOfMonth() const;
  NSInteger hourOfDay() const;
  NSInteger minuteOfHour() const;
  NSInteger secondOfMinute() const;

  /// Adds as `NSCalendar::dateByAddingComponents` does, and drops the fraction of a second. The
  /// result has the receiver's zone.
  Ref<NSCalendarDate> dateByAddingYears(NSInteger years, NSInteger months, NSInteger days, NSInteger hours,
                                        NSInteger minutes, NSInteger seconds) const;

  Ref<NSCalendarDate> copy() const { return make<NSCalendarDate>(timeIntervalSinceReferenceDate(), _zone); }

  void encodeWithCoder(NSArchiver& coder) const override;
  /// "2024-05-01 11:30:00 +0200"
  Ref<NSString> description() const override;
  Ref<NSObject> copyObject() const override { return copy(); }

 private:
  Ref<NSTimeZone> _zone;
};

}  // namespace zv

#pragma once

#include "ZVFoundation/Platform/Objects/NSObject.h"

namespace zv {

/// The seconds from 1970 to the reference date, 2001-01-01 00:00:00 GMT.
inline constexpr NSTimeInterval NSTimeIntervalSince1970 = 978307200;

/// An instant. Dates are equal and ordered by instant, whatever their class.
class ZV_EXPORT NSDate : public NSObject {
 public:
  explicit NSDate(NSTimeInterval sinceReferenceDate) : _interval(sinceReferenceDate) {}

  /// Now, by the current `Clock`.
  static Ref<NSDate> date() { return dateWithTimeIntervalSinceNow(0); }
  static Ref<NSDate> dateWithTimeIntervalSinceNow(NSTimeInterval seconds);
  static Ref<NSDate> dateWithTimeIntervalSince1970(NSTimeInterval seconds);
  static Ref<NSDate> dateWithTimeIntervalSinceReferenceDate(NSTimeInterval seconds);
  /// The first day of the year 1, and of the year 4001.
  static Ref<NSDate> distantPast();
  static Ref<NSDate> distantFuture();

  NSTimeInterval timeIntervalSinceReferenceDate() const { return _interval; }
  NSTimeInterval timeIntervalSince1970() const { return _interval + NSTimeIntervalSince1970; }
  NSTimeInterval timeIntervalSinceNow() const { return _interval - date()->_interval; }

  bool isEqual(const Ref<NSObject>& other) const override;
  NSUInteger hash() const override;
  NSComparisonResult compare(const Ref<NSObject>& other) const override;
  /// "2024-05-01 09:30:00 +0000"
  Ref<NSString> description() const override;

 private:
  NSTimeInterval _interval;
};

}  // namespace zv

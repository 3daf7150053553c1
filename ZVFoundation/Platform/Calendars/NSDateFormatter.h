#pragma once

#include <memory>

#include "ZVFoundation/Platform/Calendars/NSCalendar.h"
#include "ZVFoundation/Platform/Calendars/NSFormatter.h"

namespace zv {

enum NSDateFormatterStyle : NSUInteger {
  NSDateFormatterNoStyle = 0,
  NSDateFormatterShortStyle = 1,
  NSDateFormatterMediumStyle = 2,
  NSDateFormatterLongStyle = 3,
  NSDateFormatterFullStyle = 4,
};

/// The language in which a formatter's `dateFormat` is written.
enum NSDateFormatterBehavior : NSUInteger {
  /// Conversions such as "%A, %B %e": %a %A %b %B %c %d %e %F %H %I %j %m %M %p %S %w %x %X %y %Y
  /// %z %Z and %%. %F is the milliseconds and %Z the zone's name; "%1d" drops the leading zeros.
  NSDateFormatterBehavior10_0 = 1000,
  /// Unicode date patterns such as "EEEE, MMMM d".
  NSDateFormatterBehavior10_4 = 1040,
};

/// Writes and reads dates in the manner of a locale. Any thread may use it.
class ZV_EXPORT NSDateFormatter : public NSFormatter {
 public:
  /// Unicode patterns, the user's locale and no style, so it writes empty text at first.
  NSDateFormatter();
  /// With a format of "%" conversions.
  explicit NSDateFormatter(const Ref<NSString>& dateFormat);
  ~NSDateFormatter() override;

  NSDateFormatterBehavior formatterBehavior() const;
  void setFormatterBehavior(NSDateFormatterBehavior behavior);

  /// Setting either style discards a format that was set.
  NSDateFormatterStyle dateStyle() const;
  void setDateStyle(NSDateFormatterStyle style);
  NSDateFormatterStyle timeStyle() const;
  void setTimeStyle(NSDateFormatterStyle style);

  /// The format that was set, or else the locale's Unicode pattern for the styles. Never nil.
  Ref<NSString> dateFormat() const;
  /// Nil goes back to the styles.
  void setDateFormat(const Ref<NSString>& format);

  Ref<NSLocale> locale() const;
  /// Nil stands for the user's locale.
  void setLocale(const Ref<NSLocale>& locale);
  /// A copy of the calendar that was set, or else the one that the locale prefers.
  Ref<NSCalendar> calendar() const;
  /// Takes the kind of the calendar and its weeks, but not its zone.
  void setCalendar(const Ref<NSCalendar>& calendar);
  /// The zone that was set, or else the default zone of the moment.
  Ref<NSTimeZone> timeZone() const;
  void setTimeZone(const Ref<NSTimeZone>& zone);

  /// Nil for nil, and for a date that no calendar reaches.
  Ref<NSString> stringFromDate(const Ref<NSDate>& date) const;
  /// Nil unless the whole text is a date in the formatter's format.
  Ref<NSDate> dateFromString(const Ref<NSString>& string) const;

  Ref<NSString> stringForObjectValue(const Ref<NSObject>& value) const override;
  bool getObjectValue(Ref<NSObject>* object, const Ref<NSString>& string,
                      Ref<NSString>* errorDescription) const override;

 private:
  struct State;

  const std::unique_ptr<State> _state;
};

}  // namespace zv

#pragma once

#include <memory>

#include "ZVFoundation/Platform/Calendars/NSCalendar.h"

namespace zv {

/// Remembers the conversions between dates and components for views that draw the same days again
/// and again. It forgets nothing until it is freed. Any thread may use it.
///
/// Calendars with the same identifier and zone name share their entries, whatever their first
/// weekday. Every caller gets the same object, and must not change it. A conversion that fails gives
/// nil and is not remembered.
class ZV_EXPORT ZVDateComponentsCache : public NSObject {
 public:
  ZVDateComponentsCache() = delete;
  explicit ZVDateComponentsCache(NSCalendarUnit unitsMask);
  ~ZVDateComponentsCache() override;

  NSCalendarUnit unitsMask() const { return _unitsMask; }

  /// The caller may go on changing `components`: the cache keeps a copy.
  Ref<NSDate> calendarDateFromComponents(const Ref<NSCalendar>& calendar,
                                         const Ref<NSDateComponents>& components);
  /// Holds the fields of `unitsMask`.
  Ref<NSDateComponents> calendarComponentsFromDate(const Ref<NSCalendar>& calendar, const Ref<NSDate>& date);

 private:
  template <class Key, class Result>
  class Tables;

  const std::unique_ptr<Tables<NSTimeInterval, NSDateComponents>> _datesKeyedByCalendar;
  const std::unique_ptr<Tables<DateFields, NSDate>> _componentDictsKeyedByCalendar;
  const NSCalendarUnit _unitsMask;
};

}  // namespace zv

#pragma once

#include "ZVFoundation/Platform/Calendars/NSCalendarDate.h"

namespace zv {

/// What code that lists and draws events needs of one. A host's own class can adopt it.
class ZV_EXPORT ZVCalendarEventProtocol : public NSCoding {
 public:
  virtual Ref<NSString> summary() const = 0;
  virtual Ref<NSString> location() const = 0;
  virtual Ref<NSCalendarDate> startDate() const = 0;
  virtual void setStartDate(const Ref<NSCalendarDate>& date) = 0;
  virtual Ref<NSCalendarDate> endDate() const = 0;
  virtual void setEndDate(const Ref<NSCalendarDate>& date) = 0;
  virtual bool isAllDay() const = 0;
  virtual void setAllDay(bool isAllDay) = 0;

  /// The nearest start on that side of `date`, or at it; nil when there is none.
  virtual Ref<NSCalendarDate> nextOccurrenceOfRecordAfterDate(const Ref<NSDate>& date) const = 0;
  virtual Ref<NSCalendarDate> previousOccurrenceOfRecordBeforeDate(const Ref<NSDate>& date) const = 0;

  virtual bool hasAlarms() const = 0;
  virtual bool hasAttendees() const = 0;
  virtual bool hasParentRecord() const = 0;
  virtual bool hasRecurrenceRule() const = 0;

  virtual NSComparisonResult compare(const Ref<NSObject>& other) const = 0;
  virtual Ref<NSObject> copyObject() const = 0;

 protected:
  ~ZVCalendarEventProtocol() = default;
};

/// An event that happens once, without alarms or attendees. Any of its objects may be nil.
class ZV_EXPORT ZVCalendarEvent : public NSObject, public ZVCalendarEventProtocol {
 public:
  ZVCalendarEvent() = default;
  explicit ZVCalendarEvent(NSUnarchiver& coder);

  Ref<NSString> summary() const override { return _title; }
  void setSummary(const Ref<NSString>& summary) { _title = summary; }
  Ref<NSString> location() const override { return _location; }
  void setLocation(const Ref<NSString>& location) { _location = location; }
  Ref<NSCalendarDate> startDate() const override { return _startDate; }
  void setStartDate(const Ref<NSCalendarDate>& date) override { _startDate = date; }
  Ref<NSCalendarDate> endDate() const override { return _endDate; }
  void setEndDate(const Ref<NSCalendarDate>& date) override { _endDate = date; }
  bool isAllDay() const override { return _isAllDay; }
  void setAllDay(bool isAllDay) override { _isAllDay = isAllDay; }

  Ref<NSCalendarDate> nextOccurrenceOfRecordAfterDate(const Ref<NSDate>& date) const override;
  Ref<NSCalendarDate> previousOccurrenceOfRecordBeforeDate(const Ref<NSDate>& date) const override;

  bool hasAlarms() const override { return false; }
  bool hasAttendees() const override { return false; }
  bool hasParentRecord() const override { return false; }
  bool hasRecurrenceRule() const override { return false; }

  /// The order within one day, in which the day itself takes no part: all-day events, then the
  /// others by their time of day in the default zone, then those without a start; ties by summary.
  NSComparisonResult compare(const Ref<NSObject>& other) const override;

  /// A record of the receiver's class with copies of its objects.
  Ref<ZVCalendarEvent> copy() const;
  Ref<NSObject> copyObject() const override { return copy(); }
  void encodeWithCoder(NSArchiver& coder) const override;

 protected:
  /// The empty record that `copy` fills. A subclass gives one of its own class.
  virtual Ref<ZVCalendarEvent> newRecord() const { return make<ZVCalendarEvent>(); }

 private:
  // In the order of the archive.
  Ref<NSString> _title;
  Ref<NSString> _location;
  Ref<NSCalendarDate> _startDate;
  Ref<NSCalendarDate> _endDate;
  bool _isAllDay = false;
};

}  // namespace zv

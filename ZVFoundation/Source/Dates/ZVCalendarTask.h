#pragma once

#include "ZVFoundation/Platform/Calendars/NSCalendarDate.h"

namespace zv {

/// What code that lists and draws to-do items needs of one. A host's own class can adopt it.
class ZV_EXPORT ZVCalendarTaskProtocol : public NSCoding {
 public:
  virtual Ref<NSString> summary() const = 0;
  virtual Ref<NSCalendarDate> startDate() const = 0;
  virtual void setStartDate(const Ref<NSCalendarDate>& date) = 0;
  virtual Ref<NSCalendarDate> dueDate() const = 0;
  virtual void setDueDate(const Ref<NSCalendarDate>& date) = 0;
  virtual bool dueDateIsDateOnly() const = 0;
  virtual void setDueDateIsDateOnly(bool isDateOnly) = 0;
  virtual Ref<NSCalendarDate> completionDate() const = 0;
  virtual void setCompletionDate(const Ref<NSCalendarDate>& date) = 0;
  /// A number to which the host gives its meaning.
  virtual NSUInteger status() const = 0;
  virtual void setStatus(NSUInteger status) = 0;

  virtual bool hasAlarms() const = 0;
  virtual bool hasAttendees() const = 0;
  virtual bool hasParentRecord() const = 0;
  virtual bool hasRecurrenceRule() const = 0;

  /// The nearest start on that side of `date`, or at it; nil when there is none.
  virtual Ref<NSCalendarDate> nextOccurrenceOfRecordAfterDate(const Ref<NSDate>& date) const = 0;
  virtual Ref<NSCalendarDate> previousOccurrenceOfRecordBeforeDate(const Ref<NSDate>& date) const = 0;

  /// The span that a view draws for the task; never nil.
  virtual Ref<NSCalendarDate> startDateForDrawing() const = 0;
  virtual Ref<NSCalendarDate> endDateForDrawing() const = 0;

  virtual NSComparisonResult compare(const Ref<NSObject>& other) const = 0;
  virtual Ref<NSObject> copyObject() const = 0;

 protected:
  ~ZVCalendarTaskProtocol() = default;
};

/// A to-do item that happens once, without alarms or attendees. Any of its objects may be nil. Its
/// status is neither copied nor archived.
class ZV_EXPORT ZVCalendarTask : public NSObject, public ZVCalendarTaskProtocol {
 public:
  ZVCalendarTask() = default;
  explicit ZVCalendarTask(NSUnarchiver& coder);

  Ref<NSString> summary() const override { return _summary; }
  void setSummary(const Ref<NSString>& summary) { _summary = summary; }
  Ref<NSCalendarDate> startDate() const override { return _startDate; }
  void setStartDate(const Ref<NSCalendarDate>& date) override { _startDate = date; }
  Ref<NSCalendarDate> dueDate() const override { return _dueDate; }
  void setDueDate(const Ref<NSCalendarDate>& date) override { _dueDate = date; }
  bool dueDateIsDateOnly() const override { return _dueDateIsDateOnly; }
  void setDueDateIsDateOnly(bool isDateOnly) override { _dueDateIsDateOnly = isDateOnly; }
  Ref<NSCalendarDate> completionDate() const override { return _completionDate; }
  void setCompletionDate(const Ref<NSCalendarDate>& date) override { _completionDate = date; }
  NSUInteger status() const override { return _status; }
  void setStatus(NSUInteger status) override { _status = status; }

  bool hasAlarms() const override { return false; }
  bool hasAttendees() const override { return false; }
  bool hasParentRecord() const override { return false; }
  bool hasRecurrenceRule() const override { return false; }

  Ref<NSCalendarDate> nextOccurrenceOfRecordAfterDate(const Ref<NSDate>& date) const override;
  Ref<NSCalendarDate> previousOccurrenceOfRecordBeforeDate(const Ref<NSDate>& date) const override;

  /// The start, or else the completion, or else the due date, or else today at noon GMT.
  Ref<NSCalendarDate> startDateForDrawing() const override;
  /// The completion when that came after the due date; otherwise the later of the due date and today
  /// at noon GMT, so that an overdue task reaches to today. Today when nothing is due.
  Ref<NSCalendarDate> endDateForDrawing() const override;

  /// The order within one day, in which the day itself takes no part: tasks due on a date only, then
  /// the others by their due time in the default zone, then those never due; ties by summary.
  NSComparisonResult compare(const Ref<NSObject>& other) const override;

  /// A record of the receiver's class with copies of its objects.
  Ref<ZVCalendarTask> copy() const;
  Ref<NSObject> copyObject() const override { return copy(); }
  void encodeWithCoder(NSArchiver& coder) const override;

 protected:
  /// The empty record that `copy` fills. A subclass gives one of its own class.
  virtual Ref<ZVCalendarTask> newRecord() const { return make<ZVCalendarTask>(); }

 private:
  // In the order of the archive.
  Ref<NSString> _summary;
  Ref<NSCalendarDate> _startDate;
  Ref<NSCalendarDate> _dueDate;
  bool _dueDateIsDateOnly = false;
  Ref<NSCalendarDate> _completionDate;

  NSUInteger _status = 0;
};

}  // namespace zv

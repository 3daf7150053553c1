#include "ZVFoundation/Source/Dates/ZVCalendarTask.h"

#include "ZVFoundation/Source/Dates/NSCalendarDate+ZVExtensions.h"
#include "ZVFoundation/Source/Dates/Private/RecordRules.h"

namespace zv {
namespace {

const ArchivedClass<ZVCalendarTask> kArchivedTask;

Ref<NSCalendarDate> today() { return dateWithoutCurrentTime(NSCalendarDate::date()); }

}  // namespace

ZVCalendarTask::ZVCalendarTask(NSUnarchiver& coder)
    : _summary(coder.decodeObject<NSString>()),
      _startDate(coder.decodeObject<NSCalendarDate>()),
      _dueDate(coder.decodeObject<NSCalendarDate>()),
      _dueDateIsDateOnly(coder.decodeChar() != 0),
      _completionDate(coder.decodeObject<NSCalendarDate>()) {}

void ZVCalendarTask::encodeWithCoder(NSArchiver& coder) const {
  coder.encodeObject(_summary);
  coder.encodeObject(_startDate);
  coder.encodeObject(_dueDate);
  coder.encodeChar(static_cast<std::int8_t>(_dueDateIsDateOnly));
  coder.encodeObject(_completionDate);
}

Ref<ZVCalendarTask> ZVCalendarTask::copy() const {
  auto task = newRecord();
  task->_summary = copyOrNil(_summary);
  task->_startDate = copyOrNil(_startDate);
  task->_dueDate = copyOrNil(_dueDate);
  task->_dueDateIsDateOnly = _dueDateIsDateOnly;
  task->_completionDate = copyOrNil(_completionDate);
  return task;
}

Ref<NSCalendarDate> ZVCalendarTask::nextOccurrenceOfRecordAfterDate(const Ref<NSDate>& date) const {
  return startIfAtOrAfter(startDate(), date);
}

Ref<NSCalendarDate> ZVCalendarTask::previousOccurrenceOfRecordBeforeDate(const Ref<NSDate>& date) const {
  return startIfAtOrBefore(startDate(), date);
}

Ref<NSCalendarDate> ZVCalendarTask::startDateForDrawing() const {
  for (const auto& date : {startDate(), completionDate(), dueDate()}) {
    if (date) return date;
  }
  return today();
}

Ref<NSCalendarDate> ZVCalendarTask::endDateForDrawing() const {
  auto due = dueDate();
  if (!due) return today();
  for (const auto& date : {completionDate(), today()}) {
    if (date && date->compare(due) == NSOrderedDescending) return date;
  }
  return due;
}

NSComparisonResult ZVCalendarTask::compare(const Ref<NSObject>& other) const {
  const auto task = cast<ZVCalendarTask>(other);
  if (!task) return NSObject::compare(other);
  return compareRecordPositions({dueDateIsDateOnly(), dueDate(), summary()},
                                {task->dueDateIsDateOnly(), task->dueDate(), task->summary()});
}

}  // namespace zv

#pragma once

#include "ZVFoundation/Platform/Calendars/NSCalendarDate.h"

/// \file
/// What events and tasks have in common.

namespace zv {

/// What places a record among the others of its day.
struct RecordPosition {
  bool isDateOnly;
  Ref<NSDate> date;
  Ref<NSString> summary;
};

NSComparisonResult compareRecordPositions(const RecordPosition& left, const RecordPosition& right);

/// `start` when it lies on that side of `date`, or at it. Nil otherwise, and when either is nil.
Ref<NSCalendarDate> startIfAtOrAfter(const Ref<NSCalendarDate>& start, const Ref<NSDate>& date);
Ref<NSCalendarDate> startIfAtOrBefore(const Ref<NSCalendarDate>& start, const Ref<NSDate>& date);

template <class T>
Ref<T> copyOrNil(const Ref<T>& object) {
  return object ? object->copy() : nullptr;
}

}  // namespace zv

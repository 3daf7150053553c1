#include "ZVFoundation/Source/Dates/Private/RecordRules.h"

#include "ZVFoundation/Source/Dates/NSCalendarDate+ZVExtensions.h"

namespace zv {
namespace {

/// The second of the day in `zone`. A record without a date comes after every time of day.
NSInteger timeOfDay(const Ref<NSDate>& date, const Ref<NSTimeZone>& zone) {
  if (!date) return std::numeric_limits<NSInteger>::max();
  return secondOfDay(make<NSCalendarDate>(date->timeIntervalSinceReferenceDate(), zone));
}

NSComparisonResult compareSummaries(const Ref<NSString>& left, const Ref<NSString>& right) {
  if (!left || !right) return compareValues(left != nullptr, right != nullptr);
  return left->compare(right, NSLiteralSearch);
}

}  // namespace

NSComparisonResult compareRecordPositions(const RecordPosition& left, const RecordPosition& right) {
  if (left.isDateOnly != right.isDateOnly) return left.isDateOnly ? NSOrderedAscending : NSOrderedDescending;
  if (!left.isDateOnly) {
    const auto zone = NSTimeZone::defaultTimeZone();
    const auto byTime = compareValues(timeOfDay(left.date, zone), timeOfDay(right.date, zone));
    if (byTime != NSOrderedSame) return byTime;
  }
  return compareSummaries(left.summary, right.summary);
}

Ref<NSCalendarDate> startIfAtOrAfter(const Ref<NSCalendarDate>& start, const Ref<NSDate>& date) {
  return start && date && start->compare(date) != NSOrderedAscending ? start : nullptr;
}

Ref<NSCalendarDate> startIfAtOrBefore(const Ref<NSCalendarDate>& start, const Ref<NSDate>& date) {
  return start && date && start->compare(date) != NSOrderedDescending ? start : nullptr;
}

}  // namespace zv

#include "ZVFoundation/Source/Dates/ZVCalendarEvent.h"

#include "ZVFoundation/Source/Dates/Private/RecordRules.h"

namespace zv {
namespace {

const ArchivedClass<ZVCalendarEvent> kArchivedEvent;

}  // namespace

ZVCalendarEvent::ZVCalendarEvent(NSUnarchiver& coder)
    : _title(coder.decodeObject<NSString>()),
      _location(coder.decodeObject<NSString>()),
      _startDate(coder.decodeObject<NSCalendarDate>()),
      _endDate(coder.decodeObject<NSCalendarDate>()),
      _isAllDay(coder.decodeChar() != 0) {}

void ZVCalendarEvent::encodeWithCoder(NSArchiver& coder) const {
  coder.encodeObject(_title);
  coder.encodeObject(_location);
  coder.encodeObject(_startDate);
  coder.encodeObject(_endDate);
  coder.encodeChar(static_cast<std::int8_t>(_isAllDay));
}

Ref<ZVCalendarEvent> ZVCalendarEvent::copy() const {
  auto event = newRecord();
  event->_title = copyOrNil(_title);
  event->_location = copyOrNil(_location);
  event->_startDate = copyOrNil(_startDate);
  event->_endDate = copyOrNil(_endDate);
  event->_isAllDay = _isAllDay;
  return event;
}

Ref<NSCalendarDate> ZVCalendarEvent::nextOccurrenceOfRecordAfterDate(const Ref<NSDate>& date) const {
  return startIfAtOrAfter(startDate(), date);
}

Ref<NSCalendarDate> ZVCalendarEvent::previousOccurrenceOfRecordBeforeDate(const Ref<NSDate>& date) const {
  return startIfAtOrBefore(startDate(), date);
}

NSComparisonResult ZVCalendarEvent::compare(const Ref<NSObject>& other) const {
  const auto event = cast<ZVCalendarEvent>(other);
  if (!event) return NSObject::compare(other);
  return compareRecordPositions({isAllDay(), startDate(), summary()},
                                {event->isAllDay(), event->startDate(), event->summary()});
}

}  // namespace zv

#pragma once

#include "ZVFoundation/Platform/Calendars/NSDateComponents.h"
#include "ZVFoundation/Platform/Calendars/NSTimeZone.h"

namespace zv {

/// Reads a calendar, ordinal or week date with an optional time and zone, in the extended form
/// ("2009-05-12T10:15:30+02:00", "2009-132", "2009-W20-2") or the basic one ("20090512T101530Z").
///
/// Only the lengths and separators that select a form are checked: month 13 is left to the calendar.
/// Fields that the text lacks stay undefined, and an ordinal date is a day without a month. A
/// malformed text, or one with a number too large to hold, is logged and gives nil; an empty or nil
/// text gives nil silently.
///
/// The zone is examined only when `timeZoneOfDate` is given, which on success receives a zone with a
/// fixed offset, or nil when the text names none.
ZV_EXPORT Ref<NSDateComponents> initWithISO8601DateString(const Ref<NSString>& text,
                                                          Ref<NSTimeZone>* timeZoneOfDate = nullptr);

/// The weekday from 1 for Monday to 7 for Sunday, or `NSUndefinedDateComponent`.
ZV_EXPORT NSInteger ISO8601Weekday(const Ref<NSDateComponents>& self);

/// The components count weeks that begin on Sunday, so a Sunday also moves a defined week on by one.
ZV_EXPORT void setISO8601Weekday(const Ref<NSDateComponents>& self, NSInteger isoWeekday);

}  // namespace zv

#pragma once

#include "ZVFoundation/Platform/Calendars/NSCalendarDate.h"
#include "ZVFoundation/Platform/Values/NSDictionary.h"

namespace zv {

/// The keys of a period: a calendar date in GMT, the seconds east of GMT, a boolean and a string.
/// The abbreviation is absent where it is not ASCII.
extern ZV_EXPORT const char* const ZVTimeZonePeriodStartDate;
extern ZV_EXPORT const char* const ZVTimeZonePeriodGMTOffset;
extern ZV_EXPORT const char* const ZVTimeZonePeriodIsDST;
extern ZV_EXPORT const char* const ZVTimeZonePeriodAbbreviation;

extern ZV_EXPORT const char* const ZVDefaultTimeZoneDidChangeNotification;

/// A dictionary for each period of the zone from 1901 to 2038, in order; a zone without transitions
/// has one that starts in the distant past. Nil when the zone's data is damaged. Every caller, on
/// any thread, gets the same table, and must not change the dates in it.
ZV_EXPORT Ref<NSArray> periods(const Ref<NSTimeZone>& self);

/// The last period that starts at or before `date`, or else the first. Nil when there is no table.
ZV_EXPORT Ref<NSDictionary> periodForDate(const Ref<NSTimeZone>& self, const Ref<NSDate>& date);

/// The start of `periodForDate`, which for a date before the first period lies after it. A zone
/// without a table is asked for its transitions; nil unless it has one on each side of the date.
ZV_EXPORT Ref<NSDate> previousDaylightSavingsTimeTransitionBeforeDate(const Ref<NSTimeZone>& self,
                                                                      const Ref<NSDate>& date);
ZV_EXPORT Ref<NSDate> previousDaylightSavingsTimeTransition(const Ref<NSTimeZone>& self);

/// `NSTimeZone::knownTimeZoneNames`, then the names under "US" and "Canada", and "GMT".
ZV_EXPORT Ref<NSMutableArray> realKnownTimeZoneNames();
/// The zones of `realKnownTimeZoneNames` in the order of `NSTimeZone::compare`.
ZV_EXPORT Ref<NSMutableArray> sortedKnownTimeZones();

/// Sets the default zone, then posts `ZVDefaultTimeZoneDidChangeNotification` on the calling thread.
ZV_EXPORT void setDefaultTimeZoneAndNotify(const Ref<NSTimeZone>& zone);

}  // namespace zv

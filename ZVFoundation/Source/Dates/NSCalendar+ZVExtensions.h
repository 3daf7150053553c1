#pragma once

#include <array>
#include <optional>

#include "ZVFoundation/Platform/Calendars/NSCalendar.h"

namespace zv {

extern ZV_EXPORT const char* const ZVCopticCalendar;
extern ZV_EXPORT const char* const ZVEthiopicCalendar;
extern ZV_EXPORT const char* const ZVEthiopicAmeteAlemCalendar;

/// Six weeks of seven days, row by row; the first column is the calendar's first weekday. A cell
/// holds its day of the month, or -1 outside the month.
using ZVMonthLayout = std::array<NSInteger, 42>;

ZV_EXPORT Ref<NSCalendar> nonLeakyCurrentCalendar();
[[deprecated("Use nonLeakyCurrentCalendar")]] ZV_EXPORT Ref<NSCalendar> fastCurrentCalendar();
/// A new calendar; nil for an unknown identifier.
ZV_EXPORT Ref<NSCalendar> calendarWithCalendarIdentifier(const Ref<NSString>& identifier);

/// The weekday that ends the calendar's week; 1 is Sunday and 7 is Saturday.
ZV_EXPORT NSUInteger lastWeekday(const Ref<NSCalendar>& self);

/// Seven names in the user's language, from the calendar's first weekday on.
ZV_EXPORT Ref<NSMutableArray> shortWeekdayNames(const Ref<NSCalendar>& self);
ZV_EXPORT Ref<NSMutableArray> weekdayNames(const Ref<NSCalendar>& self);
/// Raises for a weekday outside 1 to 7.
ZV_EXPORT Ref<NSMutableArray> weekdayNamesStartingWithWeekday(const Ref<NSCalendar>& self, NSInteger weekday);
/// The full names, in the user's language, of the months of the calendar's year 1.
ZV_EXPORT Ref<NSMutableArray> monthNames(const Ref<NSCalendar>& self);

/// The month that holds `date` in the calendar's zone. Nothing for nil, and for a date beyond the
/// calendar's reach.
ZV_EXPORT std::optional<ZVMonthLayout> layoutOfMonthForDate(const Ref<NSCalendar>& self,
                                                            const Ref<NSDate>& date);

}  // namespace zv

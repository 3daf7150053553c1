#pragma once

#include "ZVFoundation/Platform/Objects/Types.h"

namespace zv {

inline constexpr NSInteger kSecondsPerMinute = 60;
inline constexpr NSInteger kSecondsPerHour = 3600;
inline constexpr NSInteger kSecondsPerDay = 86400;
inline constexpr NSInteger kDaysPerWeek = 7;

/// Weekdays as `NSDateComponents` numbers them.
inline constexpr NSInteger kSunday = 1;
inline constexpr NSInteger kMonday = 2;

/// From 0 to 6, also for numbers that have run on into another week.
constexpr NSInteger daysUntil(NSInteger weekday, NSInteger fromWeekday) {
  return ((weekday - fromWeekday) % kDaysPerWeek + kDaysPerWeek) % kDaysPerWeek;
}

}  // namespace zv

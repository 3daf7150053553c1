#pragma once

#include "ZVFoundation/Platform/Values/NSString.h"

namespace zv {

inline constexpr const char* kIOPSACPowerValue = "AC Power";
inline constexpr const char* kIOPSBatteryPowerValue = "Battery Power";

/// What powers the computer now; one without a battery is on mains power. Nil when the kernel's
/// devices cannot be read.
Ref<NSString> IOPSGetProvidingPowerSourceType();

}  // namespace zv

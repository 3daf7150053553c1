#pragma once

#include "ZVFoundation/Platform/Values/NSData.h"
#include "ZVFoundation/Platform/Values/NSDictionary.h"
#include "ZVFoundation/Platform/Values/NSString.h"

namespace zv {

inline constexpr const char* kHardwareProfileType = "SPHardwareDataType";
/// A UUID that is derived from the machine identifier by a keyed hash: it is stable and the same
/// for every user, and does not reveal that identifier.
inline constexpr const char* kPlatformUUIDKey = "platform_UUID";

/// The host's pretty name, else its host name; nil when it has neither.
Ref<NSString> SCDynamicStoreCopyComputerName();

/// False where the kernel's description of the hardware, sysfs, is not mounted.
bool hasDeviceRegistry();

/// The serial number as the device tree holds it, else as DMI does; nil when neither can be read.
/// Most systems show the DMI number to root alone.
Ref<NSData> serialNumberProperty();

/// The report of one data type, without what this computer cannot tell. Nil for any type but
/// `kHardwareProfileType`.
Ref<NSDictionary> systemProfile(const Ref<NSString>& dataType);

}  // namespace zv

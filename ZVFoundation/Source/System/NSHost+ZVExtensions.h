#pragma once

#include "ZVFoundation/Platform/Values/NSString.h"

namespace zv {

/// The address of the primary Ethernet interface, such as "00:1b:63:84:45:e6". The first one found
/// holds for the life of the process; a look-up that finds none is logged, gives nil and is made
/// again by the next call. Any thread may call it.
ZV_EXPORT Ref<NSString> MACAddress();

}  // namespace zv

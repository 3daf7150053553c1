#pragma once

#include <span>

#include "ZVFoundation/Platform/Machine/EthernetInterface.h"
#include "ZVFoundation/Platform/Values/NSString.h"

namespace zv {

enum class AddressTrace { silent, toStandardError };

/// Clears `buffer`, then copies the address of each interface into it; a later one overwrites an
/// earlier one. The status is that of the last interface, and a failure when there is none.
kern_return_t copyMACAddress(const EthernetInterfaces& interfaces, std::span<std::uint8_t> buffer,
                             AddressTrace trace);

/// "00:1b:63:84:45:e6"
Ref<NSString> stringWithMACAddress(const EthernetAddress& address);

}  // namespace zv

#include "ZVFoundation/Source/System/Private/MACAddressLookup.h"

#include <algorithm>
#include <cstdio>

#include "ZVFoundation/Platform/Objects/Private/SharedOutput.h"
#include "ZVFoundation/Platform/Values/NSData.h"

namespace zv {

kern_return_t copyMACAddress(const EthernetInterfaces& interfaces, std::span<std::uint8_t> buffer,
                             AddressTrace trace) {
  if (buffer.size() < sizeof(EthernetAddress)) return KERN_FAILURE;
  std::ranges::fill(buffer, 0);

  kern_return_t status = KERN_FAILURE;
  for (const EthernetInterface& interface : interfaces) {
    std::optional<EthernetAddress> address;
    status = readEthernetAddress(interface, address);
    if (status != KERN_SUCCESS) {
      writeToSharedStream(
          stdout, NSString::stringWithFormat("IORegistryEntryGetParentEntry returned 0x%08x\n", status)
                      ->UTF8String());
    }
    if (!address) continue;

    if (trace == AddressTrace::toStandardError) {
      writeToSharedStream(stderr,
                          NSData(address->data(), address->size()).description()->UTF8String() + "\n");
    }
    std::ranges::copy(*address, buffer.begin());
  }
  return status;
}

Ref<NSString> stringWithMACAddress(const EthernetAddress& address) {
  return NSString::stringWithFormat("%02x:%02x:%02x:%02x:%02x:%02x", address[0], address[1], address[2],
                                    address[3], address[4], address[5]);
}

}  // namespace zv

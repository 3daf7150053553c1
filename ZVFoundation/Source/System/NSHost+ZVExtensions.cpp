#include <mutex>

#include "ZVFoundation/Platform/Objects/Immortal.h"
#include "ZVFoundation/Platform/Objects/NSLog.h"
#include "ZVFoundation/Source/System/NSHost+ZVExtensions.h"
#include "ZVFoundation/Source/System/Private/MACAddressLookup.h"

namespace zv {
namespace {

Ref<NSString> lookUpMACAddress() {
  EthernetInterfaces interfaces;
  if (const auto status = findPrimaryEthernetInterfaces(interfaces); status != KERN_SUCCESS) {
    NSLog("IOServiceGetMatchingServices returned 0x%08x", status);
    NSLog("FindEthernetInterfaces returned 0x%08x\n", status);
    return nullptr;
  }

  EthernetAddress address{};
  if (const auto status = copyMACAddress(interfaces, address, AddressTrace::silent); status != KERN_SUCCESS) {
    NSLog("GetMACAddress returned 0x%08x\n", status);
    return nullptr;
  }
  return stringWithMACAddress(address);
}

}  // namespace

Ref<NSString> MACAddress() {
  static Immortal<std::mutex> mutex;
  static Immortal<Ref<NSString>> cachedAddress;

  const std::lock_guard lock(*mutex);
  if (!*cachedAddress) *cachedAddress = lookUpMACAddress();
  return *cachedAddress;
}

}  // namespace zv

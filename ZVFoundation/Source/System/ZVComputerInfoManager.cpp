#include "ZVFoundation/Source/System/ZVComputerInfoManager.h"

#include <algorithm>
#include <cstdio>

#include "ZVFoundation/Platform/Machine/Private/MachineIdentity.h"
#include "ZVFoundation/Platform/Objects/Immortal.h"
#include "ZVFoundation/Platform/Objects/NSException.h"
#include "ZVFoundation/Platform/Objects/NSLog.h"
#include "ZVFoundation/Platform/Objects/Private/SharedOutput.h"
#include "ZVFoundation/Source/System/Private/MACAddressLookup.h"

namespace zv {
namespace {

template <class LookUp>
Ref<NSString> gather(const char* item, const char* placeholder, LookUp lookUp) {
  try {
    if (Ref<NSString> value = lookUp()) return value;
  } catch (const NSException& exception) {
    NSLog("Exception raised getting computer %s: %@", item, exception);
  }
  return placeholder;
}

/// Takes the text up to the next NUL, and the NULs that follow it, off the front of `bytes`.
std::string takePart(std::string_view& bytes) {
  const std::string_view part = bytes.substr(0, bytes.find('\0'));
  bytes.remove_prefix(std::min(bytes.find_first_not_of('\0', part.size()), bytes.size()));
  return std::string(part);
}

}  // namespace

ZVComputerInfoManager::ZVComputerInfoManager() {
  _name = gather("name", "Unknown Computer Name", [this] { return computerName(); });
  _serialNumber = gather("serial number", "Unknown Computer Serial Number",
                         [this] { return figureComputerSerialNumber(); });
  _hardwareUUID = gather("hardware UUID", "Unknown Computer Hardware ID", [this] {
    const auto profile = copySystemProfileForDataType(kHardwareProfileType);
    return profile ? profile->objectForKey<NSString>(kPlatformUUIDKey) : nullptr;
  });
  _macAddress = gather("MAC", "Unknown Computer MAC", [this] { return figureFirstMacAddress(); });
}

ZVComputerInfoManager& ZVComputerInfoManager::sharedManager() {
  static Immortal<ZVComputerInfoManager> singletonComputerInfoManager;
  return *singletonComputerInfoManager;
}

Ref<NSString> ZVComputerInfoManager::computerName() const { return SCDynamicStoreCopyComputerName(); }

Ref<NSString> ZVComputerInfoManager::figureComputerSerialNumber() const {
  if (!hasDeviceRegistry()) return "";
  const auto property = serialNumberProperty();
  if (!property) return "null";

  // A firmware that stores the number in two parts stores the end of it first.
  std::string_view bytes = property->view();
  const std::string first = takePart(bytes);
  const std::string second = takePart(bytes);
  return second + first;
}

Ref<NSDictionary> ZVComputerInfoManager::copySystemProfileForDataType(const Ref<NSString>& dataType) const {
  return systemProfile(dataType);
}

Ref<NSString> ZVComputerInfoManager::figureFirstMacAddress() const {
  EthernetInterfaces interfaces;
  EthernetAddress address{};
  const bool isFound = findEthernetInterfaces(interfaces) == KERN_SUCCESS &&
                       getMACAddress(interfaces, address.data(), address.size()) == KERN_SUCCESS;
  return isFound ? stringWithMACAddress(address) : nullptr;
}

kern_return_t ZVComputerInfoManager::findEthernetInterfaces(EthernetInterfaces& matches) const {
  const kern_return_t status = findPrimaryEthernetInterfaces(matches);
  if (status != KERN_SUCCESS) {
    writeToSharedStream(
        stdout,
        NSString::stringWithFormat("IOServiceGetMatchingServices returned 0x%08x\n", status)->UTF8String());
  }
  return status;
}

kern_return_t ZVComputerInfoManager::getMACAddress(const EthernetInterfaces& interfaces,
                                                   std::uint8_t* macAddress, std::uint8_t bufferSize) const {
  return copyMACAddress(interfaces, {macAddress, bufferSize}, AddressTrace::toStandardError);
}

}  // namespace zv

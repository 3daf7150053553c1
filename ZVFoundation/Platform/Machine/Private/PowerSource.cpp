/*
 * Decides between mains and battery power by folding the entries of the kernel's power supply
 * folder into four flags, which are judged once all entries are added. The flags only go from
 * false to true, so the order of the entries does not matter.
 */
#include "ZVFoundation/Platform/Machine/Private/PowerSource.h"

#include "ZVFoundation/Platform/Machine/Private/MachineIdentity.h"
#include "ZVFoundation/Platform/Machine/Private/SystemFiles.h"
#include "ZVFoundation/Platform/Machine/SystemRoot.h"

namespace zv {
namespace {

struct PowerSupplies {
  bool hasBattery = false;
  bool isDischarging = false;
  bool hasAdapter = false;
  bool isAdapterOnline = false;

  void add(const std::filesystem::path& supply) {
    // The battery of a mouse or a headset does not power the computer.
    if (readAttribute(supply / "scope") == "Device") return;

    const auto type = readAttribute(supply / "type");
    if (type == "Battery" || type == "UPS") {
      // A supply without this file counts as present.
      if (readAttribute(supply / "present") == "0") return;
      hasBattery = true;
      isDischarging |= readAttribute(supply / "status") == "Discharging";
    } else if (const auto online = readAttribute(supply / "online")) {
      hasAdapter = true;
      // One adapter that is online is enough, whatever the others report.
      isAdapterOnline |= online != "0";
    }
  }

  /// Where the firmware lists no adapter, only the battery can tell.
  bool isOnBattery() const { return hasAdapter ? hasBattery && !isAdapterOnline : isDischarging; }
};

}  // namespace

Ref<NSString> IOPSGetProvidingPowerSourceType() {
  if (!hasDeviceRegistry()) return nullptr;
  PowerSupplies supplies;
  // If the folder cannot be listed, no flag is set and the answer is mains power.
  if (const auto folders = listSystemFolder(SystemRoot::current() / "sys/class/power_supply")) {
    for (const auto& folder : *folders) supplies.add(folder);
  }
  return supplies.isOnBattery() ? kIOPSBatteryPowerValue : kIOPSACPowerValue;
}

}  // namespace zv

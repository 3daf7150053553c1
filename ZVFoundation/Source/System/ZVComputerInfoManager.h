#pragma once

#include "ZVFoundation/Platform/Machine/EthernetInterface.h"
#include "ZVFoundation/Platform/Values/NSDictionary.h"
#include "ZVFoundation/Platform/Values/NSString.h"

namespace zv {

/// Who this computer is, gathered once when the manager is made. Any thread may use it.
class ZV_EXPORT ZVComputerInfoManager : public NSObject {
 public:
  /// A look-up that raises is logged, and the others go on.
  ZVComputerInfoManager();

  static ZVComputerInfoManager& sharedManager();

  /// \name What was gathered
  /// Never nil: a text that begins with "Unknown Computer" stands for what could not be found.
  /// @{
  const Ref<NSString>& name() const { return _name; }
  const Ref<NSString>& serialNumber() const { return _serialNumber; }
  const Ref<NSString>& hardwareUUID() const { return _hardwareUUID; }
  const Ref<NSString>& macAddress() const { return _macAddress; }
  /// The best identifier of the four. As none is ever missing, that is the hardware UUID.
  Ref<NSString> computerUUID() const { return _hardwareUUID->copy(); }
  /// @}

  /// \name The look-ups
  /// Each asks the system anew.
  /// @{

  /// Nil when the computer has no name.
  Ref<NSString> computerName() const;
  /// "null" when the computer shows this user no serial number, and empty when the number is blank
  /// or the devices cannot be read at all.
  Ref<NSString> figureComputerSerialNumber() const;
  /// The report "SPHardwareDataType" holds the "platform_UUID", which is stable, the same for every
  /// user, and does not reveal the machine identifier that it comes from. Nil for any other type.
  Ref<NSDictionary> copySystemProfileForDataType(const Ref<NSString>& dataType) const;
  /// Nil without a primary Ethernet interface, and all zeros when that has no address.
  Ref<NSString> figureFirstMacAddress() const;

  /// Finds the primary interface. A failure is also printed on the standard output.
  kern_return_t findEthernetInterfaces(EthernetInterfaces& matches) const;
  /// Clears the buffer and puts the last interface's address into it; each address is also printed
  /// on the standard error. Fails without an interface, and leaves a buffer of fewer than 6 bytes alone.
  kern_return_t getMACAddress(const EthernetInterfaces& interfaces, std::uint8_t* macAddress,
                              std::uint8_t bufferSize) const;
  /// @}

 private:
  Ref<NSString> _name;
  Ref<NSString> _serialNumber;
  Ref<NSString> _hardwareUUID;
  Ref<NSString> _macAddress;
};

}  // namespace zv

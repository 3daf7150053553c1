// Prints a text that the library takes from its strings tables, and reads the primary Ethernet
// address as a host that names this computer does. That address varies, so it is not printed.

#include <ZVFoundation/ZVFoundation.h>

#include <iostream>

namespace {

void readPrimaryEthernetAddress() {
  zv::EthernetInterfaces interfaces;
  if (zv::findPrimaryEthernetInterfaces(interfaces) != zv::KERN_SUCCESS) return;
  for (const auto& interface : interfaces) {
    std::optional<zv::EthernetAddress> address;
    zv::readEthernetAddress(interface, address);
  }
}

}  // namespace

int main() {
  readPrimaryEthernetAddress();
  const zv::ZVFileSizeFormatter formatter;
  std::cout << formatter.stringForObjectValue(zv::NSNumber::numberWithInt(2048))->UTF8String() << '\n';
}

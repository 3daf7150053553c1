#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ZVFoundation/Platform/Objects/Export.h"

namespace zv {

/// The status of a question to the kernel about its devices; zero is success.
using kern_return_t = std::int32_t;
inline constexpr kern_return_t KERN_SUCCESS = 0;
inline constexpr kern_return_t KERN_FAILURE = 5;

using EthernetAddress = std::array<std::uint8_t, 6>;

/// A network interface with Ethernet addresses, wired or wireless.
struct EthernetInterface {
  std::string name;
};

using EthernetInterfaces = std::vector<EthernetInterface>;

/// Finds the Ethernet interface of the default route, else the first one, where hardware comes
/// before bridges and tunnels. Finding none is a success; it fails when there is no list to search.
ZV_EXPORT kern_return_t findPrimaryEthernetInterfaces(EthernetInterfaces& found);

/// Fails when the interface has gone. One without an address succeeds, and gives nothing.
ZV_EXPORT kern_return_t readEthernetAddress(const EthernetInterface& interface,
                                            std::optional<EthernetAddress>& address);

}  // namespace zv

#include "ZVFoundation/Platform/Machine/EthernetInterface.h"

#include <net/if_arp.h>
#include <netinet/ether.h>

#include <algorithm>
#include <iterator>
#include <limits>
#include <map>
#include <sstream>

#include "ZVFoundation/Platform/Machine/Private/SystemFiles.h"
#include "ZVFoundation/Platform/Machine/SystemRoot.h"

namespace zv {
namespace {

/// Where one of the kernel's routing tables keeps what, by column.
struct RouteTable {
  const char* file;
  std::size_t interfaceColumn;
  /// The mask or prefix length, which is zero for a default route.
  std::size_t maskColumn;
  std::size_t metricColumn;
  int metricBase;
};

constexpr RouteTable kIPv4Routes{"proc/net/route", 0, 7, 6, 10};
constexpr RouteTable kIPv6Routes{"proc/net/ipv6_route", 9, 1, 5, 16};
constexpr std::size_t kLeastRouteColumns = 10;
constexpr std::uint64_t kLast = std::numeric_limits<std::uint64_t>::max();

/// The lowest metric of a default route, by the name of its interface.
class DefaultRoutes {
 public:
  explicit DefaultRoutes(const RouteTable& table) {
    std::istringstream lines(readSystemFile(SystemRoot::current() / table.file).value_or(""));
    for (std::string line; std::getline(lines, line);) {
      std::istringstream words(line);
      const std::vector<std::string> columns(std::istream_iterator<std::string>(words), {});
      if (columns.size() < kLeastRouteColumns) continue;
      if (columns[table.maskColumn].find_first_not_of('0') != std::string::npos) continue;

      const std::string& name = columns[table.interfaceColumn];
      const auto metric = leadingNumber<std::uint64_t>(columns[table.metricColumn], table.metricBase);
      _metrics.insert_or_assign(name, std::min(metricOf(name), metric.value_or(kLast)));
    }
  }

  std::uint64_t metricOf(const std::string& name) const {
    const auto found = _metrics.find(name);
    return found == _metrics.end() ? kLast : found->second;
  }

 private:
  std::map<std::string, std::uint64_t> _metrics;
};

/// The least of these is the primary interface.
struct Candidate {
  std::uint64_t ipv4Metric;
  std::uint64_t ipv6Metric;
  bool isVirtual;
  std::uint64_t index;
  std::string name;

  auto operator<=>(const Candidate&) const = default;
};

std::filesystem::path interfacesFolder() { return SystemRoot::current() / "sys/class/net"; }

std::uint64_t numberIn(const std::filesystem::path& file) {
  return leadingNumber<std::uint64_t>(readAttribute(file).value_or("")).value_or(kLast);
}

}  // namespace

kern_return_t findPrimaryEthernetInterfaces(EthernetInterfaces& found) {
  found.clear();
  const auto folders = listSystemFolder(interfacesFolder());
  if (!folders) return KERN_FAILURE;

  const DefaultRoutes ipv4(kIPv4Routes);
  const DefaultRoutes ipv6(kIPv6Routes);
  std::vector<Candidate> candidates;
  for (const auto& folder : *folders) {
    if (numberIn(folder / "type") != ARPHRD_ETHER) continue;
    const std::string name = folder.filename();
    candidates.push_back({ipv4.metricOf(name), ipv6.metricOf(name), !isPresent(folder / "device"),
                          numberIn(folder / "ifindex"), name});
  }
  if (!candidates.empty()) found.push_back({std::ranges::min_element(candidates)->name});
  return KERN_SUCCESS;
}

kern_return_t readEthernetAddress(const EthernetInterface& interface,
                                  std::optional<EthernetAddress>& address) {
  address.reset();
  const auto folder = interfacesFolder() / interface.name;
  if (!isPresent(folder)) return KERN_FAILURE;

  ether_addr parsed{};
  if (ether_aton_r(readAttribute(folder / "address").value_or("").c_str(), &parsed)) {
    address = std::to_array(parsed.ether_addr_octet);
  }
  return KERN_SUCCESS;
}

}  // namespace zv

#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace zv {

struct ZonePeriod {
  /// Seconds since 1970; nothing in a zone without transitions.
  std::optional<std::int32_t> start;
  std::int32_t offset;
  bool isDST;
  /// Points into the data that was read.
  std::string_view abbreviation;
};

/// The periods, in order, of the version 1 block of TZif data (RFC 8536). Safe on hostile bytes:
/// damaged data gives none, and sound data at least one.
std::vector<ZonePeriod> readZonePeriods(std::string_view data);

}  // namespace zv

#include "ZVFoundation/Source/Dates/Private/ZoneData.h"

#include <algorithm>

namespace zv {
namespace {

constexpr std::size_t kCountsOffset = 32;
constexpr std::size_t kHeaderSize = 44;
constexpr std::size_t kTimeSize = 4;
constexpr std::size_t kTypeSize = 6;

std::string_view take(std::string_view& bytes, std::size_t count) {
  const std::string_view taken = bytes.substr(0, count);
  bytes.remove_prefix(count);
  return taken;
}

std::uint8_t takeByte(std::string_view& bytes) { return take(bytes, 1).front(); }

std::int32_t takeBigEndian32(std::string_view& bytes) {
  std::uint32_t value = 0;
  for (int i = 0; i < 4; ++i) value = value << 8 | takeByte(bytes);
  return static_cast<std::int32_t>(value);
}

struct Block {
  std::string_view times;
  std::string_view typeIndexes;
  std::string_view types;
  std::string_view designations;
};

std::optional<Block> splitBlock(std::string_view data) {
  if (data.size() < kHeaderSize) return std::nullopt;
  data.remove_prefix(kCountsOffset);
  const std::int64_t times = takeBigEndian32(data);
  const std::int64_t types = takeBigEndian32(data);
  const std::int64_t characters = takeBigEndian32(data);
  if (times < 0 || types < 1 || characters < 0) return std::nullopt;
  if (data.size() < times * (kTimeSize + 1) + types * kTypeSize + characters) return std::nullopt;
  return Block{take(data, times * kTimeSize), take(data, times), take(data, types * kTypeSize),
               take(data, characters)};
}

std::optional<ZonePeriod> periodOfType(const Block& block, std::size_t index,
                                       std::optional<std::int32_t> start) {
  if (index >= block.types.size() / kTypeSize) return std::nullopt;
  std::string_view type = block.types.substr(index * kTypeSize);
  const std::int32_t offset = takeBigEndian32(type);
  const std::uint8_t isDST = takeByte(type);
  const std::uint8_t designationIndex = takeByte(type);
  if (isDST > 1 || designationIndex >= block.designations.size()) return std::nullopt;

  const std::string_view designation = block.designations.substr(designationIndex);
  return ZonePeriod{start, offset, isDST == 1, designation.substr(0, designation.find('\0'))};
}

}  // namespace

std::vector<ZonePeriod> readZonePeriods(std::string_view data) {
  auto block = splitBlock(data);
  if (!block) return {};

  std::vector<ZonePeriod> periods;
  do {
    const auto period = block->times.empty() ? periodOfType(*block, 0, std::nullopt)
                                             : periodOfType(*block, takeByte(block->typeIndexes),
                                                            takeBigEndian32(block->times));
    if (!period) return {};
    periods.push_back(*period);
  } while (!block->times.empty());

  if (!std::ranges::is_sorted(periods, {}, &ZonePeriod::start)) return {};
  return periods;
}

}  // namespace zv

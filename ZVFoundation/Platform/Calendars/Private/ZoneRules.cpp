#include "ZVFoundation/Platform/Calendars/Private/ZoneRules.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <vector>

namespace zv {
namespace {

constexpr std::string_view kMagic = "TZif";
constexpr std::size_t kTransitionCountOffset = 32;
/// Type indexes and designation indexes are one byte each.
constexpr std::size_t kLargestIndex = std::numeric_limits<std::uint8_t>::max();

cctz::time_point<cctz::seconds> timePoint(Seconds instant) {
  return cctz::time_point<cctz::seconds>(cctz::seconds(instant));
}

template <class Integer>
void appendBigEndian32(std::string& bytes, Integer value) {
  for (int shift = 24; shift >= 0; shift -= 8) bytes += static_cast<char>(value >> shift);
}

/// Writes TZif data of version 1, or none where the types do not fit it.
class ZoneDataWriter {
 public:
  explicit ZoneDataWriter(const ZoneRules::LocalTimeType& initialType) : _types{initialType} {}

  void addTransition(Seconds instant, const ZoneRules::LocalTimeType& type) {
    const auto index = std::ranges::find(_types, type) - _types.begin();
    if (index == std::ssize(_types)) _types.push_back(type);
    appendBigEndian32(_times, instant);
    _typeIndexes += static_cast<char>(index);
  }

  /// Nil for more than 256 types, or for a designation that would start past byte 255 even though
  /// a name that is already written, alone or as the end of a longer one, is not written again.
  Ref<NSData> data() const {
    if (_types.size() > kLargestIndex + 1) return nullptr;
    std::string types;
    std::string abbreviations;
    for (const auto& type : _types) {
      const std::string designation = std::string(type.abbreviation) + '\0';
      const std::size_t index = std::min(abbreviations.find(designation), abbreviations.size());
      if (index > kLargestIndex) return nullptr;
      if (index == abbreviations.size()) abbreviations += designation;
      appendBigEndian32(types, type.offset);
      types += static_cast<char>(type.isDST);
      types += static_cast<char>(index);
    }

    std::string header(kMagic);
    header.resize(kTransitionCountOffset);
    appendBigEndian32(header, _typeIndexes.size());
    appendBigEndian32(header, _types.size());
    appendBigEndian32(header, abbreviations.size());
    return NSData::dataWithBytes(header + _times + _typeIndexes + types + abbreviations);
  }

 private:
  std::string _times;
  std::string _typeIndexes;
  std::vector<ZoneRules::LocalTimeType> _types;
};

}  // namespace

std::optional<Seconds> instantOfDate(const Ref<NSDate>& date) {
  if (!date || !(std::abs(date->timeIntervalSince1970()) <= kFarthestInstant)) return std::nullopt;
  return nearestInstant(date->timeIntervalSince1970());
}

Seconds nearestInstant(NSTimeInterval since1970) {
  constexpr auto kLimit = static_cast<NSTimeInterval>(kFarthestInstant);
  return std::isnan(since1970) ? 0 : static_cast<Seconds>(std::floor(std::clamp(since1970, -kLimit, kLimit)));
}

std::shared_ptr<const ZoneRules> ZoneRules::fromFile(const std::string& path) {
  std::error_code ignored;
  cctz::time_zone zone;
  if (!std::filesystem::is_regular_file(path, ignored) || !cctz::load_time_zone(path, &zone)) return nullptr;
  return std::make_shared<ZoneRules>(zone);
}

std::shared_ptr<const ZoneRules> ZoneRules::withFixedOffset(Seconds offset, std::string abbreviation) {
  return std::make_shared<ZoneRules>(cctz::fixed_time_zone(cctz::seconds(offset)), std::move(abbreviation));
}

ZoneRules::ZoneRules(cctz::time_zone zone, std::string abbreviation)
    : _zone(zone), _abbreviation(std::move(abbreviation)), _data(compile()) {}

ZoneRules::LocalTimeType ZoneRules::typeAt(Seconds instant) const {
  const auto found = _zone.lookup(timePoint(instant));
  return {found.offset, found.is_dst, _abbreviation.empty() ? found.abbr : _abbreviation.c_str()};
}

Seconds ZoneRules::instantAt(Seconds wallTime) const {
  return _zone.lookup(cctz::civil_second() + wallTime).pre.time_since_epoch().count();
}

std::optional<Seconds> ZoneRules::transitionAfter(Seconds instant) const {
  cctz::time_zone::civil_transition transition;
  if (!_zone.next_transition(timePoint(instant), &transition)) return std::nullopt;
  return (transition.from - cctz::civil_second()) - typeAt(instant).offset;
}

/// The file's own version 1 block would not do: "slim" files leave it empty, and it has no transition
/// for the time before the zone's first.
Ref<NSData> ZoneRules::compile() const {
  using Limits = std::numeric_limits<std::int32_t>;
  ZoneDataWriter writer(typeAt(Limits::min()));
  auto next = transitionAfter(Limits::min());
  if (next) writer.addTransition(Limits::min(), typeAt(Limits::min()));
  for (; next && *next <= Limits::max(); next = transitionAfter(*next)) {
    writer.addTransition(*next, typeAt(*next));
  }
  return writer.data();
}

}  // namespace zv

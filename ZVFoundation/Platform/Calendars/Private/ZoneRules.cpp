#include "ZVFoundation/Platform/Calendars/Private/ZoneRules.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

#include "ZVFoundation/Platform/Values/NSString.h"

namespace zv {
namespace {

constexpr std::string_view kMagic = "TZif";
constexpr std::size_t kTransitionCountOffset = 32;
constexpr std::size_t kHeaderSize = 44;

cctz::time_point<cctz::seconds> timePoint(Seconds instant) {
  return cctz::time_point<cctz::seconds>(cctz::seconds(instant));
}

/// Files in the "slim" layout leave the version 1 block empty.
bool hasVersion1Transitions(const Ref<NSData>& file) {
  return file && file->length() >= kHeaderSize &&
         file->view().substr(kTransitionCountOffset, 4).find_first_not_of('\0') != std::string_view::npos;
}

template <class Integer>
void appendBigEndian32(std::string& bytes, Integer value) {
  for (int shift = 24; shift >= 0; shift -= 8) bytes += static_cast<char>(value >> shift);
}

/// Writes TZif data of version 1.
class ZoneDataWriter {
 public:
  explicit ZoneDataWriter(const ZoneRules::LocalTimeType& initialType) : _types{initialType} {}

  void addTransition(Seconds instant, const ZoneRules::LocalTimeType& type) {
    const auto index = std::ranges::find(_types, type) - _types.begin();
    if (index == std::ssize(_types)) _types.push_back(type);
    appendBigEndian32(_times, instant);
    _typeIndexes += static_cast<char>(index);
  }

  Ref<NSData> data() const {
    std::string types;
    std::string abbreviations;
    for (const auto& type : _types) {
      appendBigEndian32(types, type.offset);
      types += static_cast<char>(type.isDST);
      types += static_cast<char>(abbreviations.size());
      abbreviations.append(type.abbreviation).push_back('\0');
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
  if (!std::filesystem::is_regular_file(path, ignored)) return nullptr;
  const auto file = NSData::dataWithContentsOfFile(NSString::stringWithFileSystemBytes(path));
  cctz::time_zone zone;
  if (!file || !file->view().starts_with(kMagic) || !cctz::load_time_zone(path, &zone)) return nullptr;
  return std::make_shared<ZoneRules>(zone, file);
}

std::shared_ptr<const ZoneRules> ZoneRules::withFixedOffset(Seconds offset) {
  return std::make_shared<ZoneRules>(cctz::fixed_time_zone(cctz::seconds(offset)), nullptr);
}

ZoneRules::ZoneRules(cctz::time_zone zone, const Ref<NSData>& file)
    : _zone(zone), _data(hasVersion1Transitions(file) ? file : compile()) {}

ZoneRules::LocalTimeType ZoneRules::typeAt(Seconds instant) const {
  const auto found = _zone.lookup(timePoint(instant));
  return {found.offset, found.is_dst, found.abbr};
}

Seconds ZoneRules::instantAt(Seconds wallTime) const {
  return _zone.lookup(cctz::civil_second() + wallTime).pre.time_since_epoch().count();
}

std::optional<Seconds> ZoneRules::transitionAfter(Seconds instant) const {
  cctz::time_zone::civil_transition transition;
  if (!_zone.next_transition(timePoint(instant), &transition)) return std::nullopt;
  return (transition.from - cctz::civil_second()) - typeAt(instant).offset;
}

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

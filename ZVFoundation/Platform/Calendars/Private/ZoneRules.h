#pragma once

#include <cctz/time_zone.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "ZVFoundation/Platform/Calendars/Private/TimeUnits.h"
#include "ZVFoundation/Platform/Values/NSData.h"
#include "ZVFoundation/Platform/Values/NSDate.h"

namespace zv {

/// Whole seconds since 1970-01-01 00:00:00: in GMT for an instant, on the local clock for a wall time.
using Seconds = std::int64_t;

/// How far from 1970 the calendars count: about a million years.
inline constexpr Seconds kFarthestInstant = kSecondsPerDay * 365'000'000;

/// The second in which `date` falls; nothing for nil and beyond `kFarthestInstant`.
std::optional<Seconds> instantOfDate(const Ref<NSDate>& date);

/// The same for operations that cannot fail: a date beyond reach counts as the farthest instant.
Seconds nearestInstant(NSTimeInterval since1970);

/// The one source of offsets for zones, calendars and formatters. Immutable.
class ZoneRules {
 public:
  struct LocalTimeType {
    int offset;
    bool isDST;
    std::string_view abbreviation;

    bool operator==(const LocalTimeType&) const = default;
  };

  /// Null unless the absolute `path` names a sound zone file.
  static std::shared_ptr<const ZoneRules> fromFile(const std::string& path);
  /// The offset is less than a day.
  static std::shared_ptr<const ZoneRules> withFixedOffset(Seconds offset, std::string abbreviation);

  /// An `abbreviation` stands in the place of those of `zone`.
  explicit ZoneRules(cctz::time_zone zone, std::string abbreviation = {});

  LocalTimeType typeAt(Seconds instant) const;
  Seconds wallTimeAt(Seconds instant) const { return instant + typeAt(instant).offset; }
  /// Reads a skipped or repeated wall time with the offset from before the transition.
  Seconds instantAt(Seconds wallTime) const;
  std::optional<Seconds> transitionAfter(Seconds instant) const;

  /// Nil where the rules do not fit TZif data of version 1.
  const Ref<NSData>& data() const { return _data; }

 private:
  Ref<NSData> compile() const;

  cctz::time_zone _zone;
  std::string _abbreviation;
  Ref<NSData> _data;
};

}  // namespace zv

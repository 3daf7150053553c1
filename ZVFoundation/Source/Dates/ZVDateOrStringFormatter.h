#pragma once

#include "ZVFoundation/Platform/Calendars/NSDateFormatter.h"

namespace zv {

/// A date formatter for cells whose value is sometimes ready-made text.
class ZV_EXPORT ZVDateOrStringFormatter : public NSDateFormatter {
 public:
  using NSDateFormatter::NSDateFormatter;

  /// A string comes back as the same object; anything else is formatted as a date.
  Ref<NSString> stringForObjectValue(const Ref<NSObject>& value) const override;
};

}  // namespace zv

#pragma once

#include "ZVFoundation/Platform/Calendars/NSLocale.h"
#include "ZVFoundation/Platform/Values/NSNumber.h"

namespace zv {

/// Writes numbers in the decimal style of the user's locale (`LC_NUMERIC`): "1,536.5" or "1.536,5".
/// Several threads may format at once.
class ZV_EXPORT NSNumberFormatter : public NSObject {
 public:
  /// 3 at first. Further digits are rounded, a tie to the even one; trailing zeros are not written.
  void setMaximumFractionDigits(std::uint8_t count) { _maximumFractionDigits = count; }

  /// An integer is written exactly, however large. Nil for nil.
  Ref<NSString> stringFromNumber(const Ref<NSNumber>& number) const;

 private:
  const Ref<NSLocale> _locale = NSLocale::currentLocale("LC_NUMERIC");
  std::uint8_t _maximumFractionDigits = 3;
};

}  // namespace zv

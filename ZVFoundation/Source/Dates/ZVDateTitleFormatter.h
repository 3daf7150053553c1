#pragma once

#include "ZVFoundation/Platform/Values/NSDate.h"
#include "ZVFoundation/Platform/Values/NSString.h"

namespace zv {

class ZV_EXPORT ZVDateTitleFormatter : public NSObject {
 public:
  /// The title of the day of `date` in the default zone and the user's language: in a format of "%"
  /// conversions such as "%A, %B %e", or without one in the full date style. Nil for a nil date.
  static Ref<NSString> stringForDate(const Ref<NSDate>& date, const Ref<NSString>& customFormat = nullptr);
};

}  // namespace zv

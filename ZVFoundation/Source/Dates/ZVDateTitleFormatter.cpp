#include "ZVFoundation/Source/Dates/ZVDateTitleFormatter.h"

#include "ZVFoundation/Platform/Calendars/NSDateFormatter.h"

namespace zv {

Ref<NSString> ZVDateTitleFormatter::stringForDate(const Ref<NSDate>& date,
                                                  const Ref<NSString>& customFormat) {
  if (customFormat) return NSDateFormatter(customFormat).stringFromDate(date);

  NSDateFormatter formatter;
  formatter.setDateStyle(NSDateFormatterFullStyle);
  return formatter.stringFromDate(date);
}

}  // namespace zv

#pragma once

#include "ZVFoundation/Platform/Calendars/NSFormatter.h"

namespace zv {

/// Writes and reads a number of seconds as "01:02:05", with the time separator that the user has when
/// the formatter is made. Any thread may use it.
class ZV_EXPORT ZVSimpleTimeFormatter : public NSFormatter {
 public:
  ZVSimpleTimeFormatter();

  /// The sign and any fraction of a second are dropped. Nil for anything but a finite number whose
  /// hours fit in 64 bits.
  Ref<NSString> stringForObjectValue(const Ref<NSObject>& value) const override;

  /// Reads "1:02:03", "2:30" (minutes and seconds) or "90.5". A lone number loses its sign, whereas a
  /// part counts with its own: "-1:30" is -30. False when a part or their sum does not fit in 32 bits.
  /// `errorDescription` is never written.
  bool getObjectValue(Ref<NSObject>* object, const Ref<NSString>& string,
                      Ref<NSString>* errorDescription) const override;

 private:
  const unichar _separator;
  const Ref<NSString> _separatorStr;
};

}  // namespace zv

#pragma once

#include <atomic>

#include "ZVFoundation/Platform/Calendars/NSFormatter.h"

namespace zv {

/// Writes a count of bytes as "1,023 bytes", "1.5 KB" and so on up to TB, by steps of 1,024, in the
/// user's language and number format. Any thread may use it.
class ZV_EXPORT ZVFileSizeFormatter : public NSFormatter {
 public:
  /// Adds the exact count from 1 KB up: "1.5 KB (1,536 bytes)". Off at first.
  bool showsBytesAsWell() const { return _showBytesAsWell; }
  void setShowsBytesAsWell(bool showsBytes) { _showBytesAsWell = showsBytes; }

  /// Nil for anything but a number in the range of an unsigned 64-bit count.
  Ref<NSString> stringForObjectValue(const Ref<NSObject>& value) const override;

  /// Sizes are not read back: always false, with an error description that says so.
  bool getObjectValue(Ref<NSObject>* object, const Ref<NSString>& string,
                      Ref<NSString>* errorDescription) const override;

 private:
  Ref<NSString> localizedText(const char* key, const Ref<NSString>& number) const;

  std::atomic<bool> _showBytesAsWell = false;
};

}  // namespace zv

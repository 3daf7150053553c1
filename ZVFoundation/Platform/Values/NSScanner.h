#pragma once

#include "ZVFoundation/Platform/Values/NSCharacterSet.h"

namespace zv {

/// Reads a string piece by piece. Each scan first passes over the characters to be skipped (white
/// space and line ends, unless set otherwise). A scan that finds nothing gives false, and leaves
/// the location and its out-parameter alone. Out-parameters may be null. Strings match in any case.
class ZV_EXPORT NSScanner : public NSObject {
 public:
  explicit NSScanner(const Ref<NSString>& string);

  static Ref<NSScanner> scannerWithString(const Ref<NSString>& string) { return make<NSScanner>(string); }

  const Ref<NSString>& string() const { return _string; }
  NSUInteger scanLocation() const { return _location; }
  /// Raises `NSRangeException` for a location beyond the end.
  void setScanLocation(NSUInteger location);
  /// Nil skips nothing.
  void setCharactersToBeSkipped(Ref<NSCharacterSet> set) { _skipped = std::move(set); }

  /// True when nothing is left but characters to be skipped.
  bool isAtEnd() const { return nextStart() == _string->length(); }

  bool scanString(const Ref<NSString>& expected);
  /// Scans up to `stop`, or to the end when it does not occur.
  bool scanUpToString(const Ref<NSString>& stop, Ref<NSString>* scanned = nullptr);
  bool scanUpToCharactersFromSet(const Ref<NSCharacterSet>& stops, Ref<NSString>* scanned = nullptr);
  /// A number too large gives the nearest limit.
  bool scanInt(int* value);
  bool scanInteger(NSInteger* value);
  bool scanDouble(double* value);

 private:
  NSUInteger nextStart() const;
  NSRange rest() const;
  bool scanUpTo(NSRange stop, Ref<NSString>* scanned);
  template <class T, class Reader>
  bool scanNumber(T* value, Reader read);

  Ref<NSString> _string;
  NSUInteger _location = 0;
  Ref<NSCharacterSet> _skipped = NSCharacterSet::whitespaceAndNewlineCharacterSet();
};

}  // namespace zv

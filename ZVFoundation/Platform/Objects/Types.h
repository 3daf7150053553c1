#pragma once

#include <cstdint>
#include <limits>

namespace zv {

using NSInteger = std::int64_t;
using NSUInteger = std::uint64_t;
using CGFloat = double;

/// Seconds.
using NSTimeInterval = double;

/// One UTF-16 unit. Every index, length and range of a string counts these.
using unichar = char16_t;

/// Stands for "no index" wherever an index is returned.
inline constexpr NSUInteger NSNotFound = std::numeric_limits<NSInteger>::max();

enum NSComparisonResult : NSInteger { NSOrderedAscending = -1, NSOrderedSame = 0, NSOrderedDescending = 1 };

/// The ordering of two values that have an `operator<`.
template <class T>
constexpr NSComparisonResult compareValues(const T& left, const T& right) {
  if (left < right) return NSOrderedAscending;
  return right < left ? NSOrderedDescending : NSOrderedSame;
}

struct NSRange {
  NSUInteger location = 0;
  NSUInteger length = 0;

  constexpr NSUInteger end() const { return location + length; }
  constexpr bool isFound() const { return location != NSNotFound; }
  /// True when the range lies inside a sequence of `count` elements. Cannot overflow.
  constexpr bool fitsWithin(NSUInteger count) const {
    return location <= count && length <= count - location;
  }
  bool operator==(const NSRange&) const = default;
};

/// What a search gives when it finds nothing.
inline constexpr NSRange NSNotFoundRange{NSNotFound, 0};

struct NSPoint {
  CGFloat x = 0;
  CGFloat y = 0;
  bool operator==(const NSPoint&) const = default;
};

struct NSSize {
  CGFloat width = 0;
  CGFloat height = 0;
  bool operator==(const NSSize&) const = default;
};

struct NSRect {
  NSPoint origin;
  NSSize size;
  bool operator==(const NSRect&) const = default;
};

/// A status number of `NSOSStatusErrorDomain`; zero is success.
using OSStatus = std::int32_t;

/// Four characters packed into a number, the first in the highest byte: `fourCharCode("temp")`.
using OSType = std::uint32_t;

constexpr OSType fourCharCode(const char (&code)[5]) {
  OSType packed = 0;
  for (int i = 0; i < 4; ++i) packed = packed << 8 | static_cast<unsigned char>(code[i]);
  return packed;
}

}  // namespace zv

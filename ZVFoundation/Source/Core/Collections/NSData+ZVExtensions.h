#pragma once

#include "ZVFoundation/Platform/Values/NSData.h"

namespace zv {

/// Raises `NSRangeException` for an index at or beyond the length.
ZV_EXPORT std::uint8_t byteAtIndex(const Ref<NSData>& self, NSUInteger index);
ZV_EXPORT Ref<NSMutableData> dataByAppendingBytes(const Ref<NSData>& self, const void* bytes,
                                                  NSUInteger length);
/// Two upper-case hexadecimal digits for each byte; the empty string for no bytes.
ZV_EXPORT Ref<NSString> hexString(const Ref<NSData>& self);
ZV_EXPORT bool isMutable(const Ref<NSData>& self);

ZV_EXPORT void appendByte(const Ref<NSMutableData>& self, std::uint8_t byte);
/// Raises `NSRangeException`, and changes nothing, unless the range lies inside the data.
ZV_EXPORT void deleteBytesInRange(const Ref<NSMutableData>& self, NSRange range);

}  // namespace zv

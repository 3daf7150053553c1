/*
 * Small helpers over `NSData` that leave copying and range checks to its own methods.
 */
#include "ZVFoundation/Platform/Values/NSString.h"
#include "ZVFoundation/Source/Core/Collections/NSData+ZVExtensions.h"

namespace zv {

std::uint8_t byteAtIndex(const Ref<NSData>& self, NSUInteger index) {
  std::uint8_t byte = 0;
  self->getBytes(&byte, {index, 1});
  return byte;
}

// Appends to a mutable copy, so `self` keeps its bytes.
Ref<NSMutableData> dataByAppendingBytes(const Ref<NSData>& self, const void* bytes, NSUInteger length) {
  Ref<NSMutableData> result = self->mutableCopy();
  result->appendBytes(bytes, length);
  return result;
}

// Relies on the description being hexadecimal digits within angle brackets, with spaces at most:
// `<0aff 10>` becomes `<0AFF 10>` and then `0AFF10`. Any other character would stay in the result.
Ref<NSString> hexString(const Ref<NSData>& self) {
  std::u16string digits(self->description()->uppercaseString()->characters());
  std::erase_if(digits, [](unichar unit) { return unit == u'<' || unit == u' ' || unit == u'>'; });
  return make<NSString>(std::move(digits));
}

bool isMutable(const Ref<NSData>& self) { return isKindOfClass<NSMutableData>(self); }

void appendByte(const Ref<NSMutableData>& self, std::uint8_t byte) { self->appendBytes(&byte, 1); }

void deleteBytesInRange(const Ref<NSMutableData>& self, NSRange range) { self->deleteBytes(range); }

}  // namespace zv

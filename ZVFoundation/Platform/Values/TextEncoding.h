#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "ZVFoundation/Platform/Objects/Export.h"
#include "ZVFoundation/Platform/Objects/Types.h"

namespace zv {

/// The common encodings. `encodingForCharsetName` gives a value for every other one that ICU has.
enum NSStringEncoding : NSUInteger {
  NSASCIIStringEncoding = 1,
  NSJapaneseEUCStringEncoding = 3,
  NSUTF8StringEncoding = 4,
  NSISOLatin1StringEncoding = 5,
  NSShiftJISStringEncoding = 8,
  NSISOLatin2StringEncoding = 9,
  NSUnicodeStringEncoding = 10,  ///< UTF-16 with a byte-order mark.
  NSWindowsCP1251StringEncoding = 11,
  NSWindowsCP1252StringEncoding = 12,
  NSWindowsCP1250StringEncoding = 15,
  NSUTF16BigEndianStringEncoding = 0x90000100,
  NSUTF16LittleEndianStringEncoding = 0x94000100,
};

ZV_EXPORT bool isASCII(std::u16string_view text);

/// The encoding of an IANA character-set name, in any case; nothing for an unknown name, and for
/// one that holds a NUL.
ZV_EXPORT std::optional<NSStringEncoding> encodingForCharsetName(const std::string& name);

/// Nothing when `bytes` are not valid in the encoding.
ZV_EXPORT std::optional<std::u16string> decodeText(std::string_view bytes, NSStringEncoding encoding);

/// Nothing when the encoding cannot hold all of `text`.
ZV_EXPORT std::optional<std::string> encodeText(std::u16string_view text, NSStringEncoding encoding);

/// The UTF-8 conversions that cannot fail: whatever is ill-formed becomes U+FFFD.
ZV_EXPORT std::u16string toUTF16(std::string_view utf8);
ZV_EXPORT std::string toUTF8(std::u16string_view text);

/// The conversions for file names, which need not be UTF-8: a stray byte travels as a lone
/// surrogate from U+DC80 to U+DCFF, so that every name makes the round trip.
ZV_EXPORT std::u16string decodeFileName(std::string_view bytes);
/// Nothing when `text` holds a lone surrogate that stands for no byte: such a name names no file,
/// and a stand-in for it would name another one.
ZV_EXPORT std::optional<std::string> encodeFileName(std::u16string_view text);

}  // namespace zv

#pragma once

#include "ZVFoundation/Platform/Values/NSAttributedString.h"
#include "ZVFoundation/Source/Core/Text/NSString+ZVExtensions.h"

namespace zv {

template <std::derived_from<NSAttributedString> String = NSAttributedString>
Ref<String> attributedString() {
  return make<String>();
}

template <std::derived_from<NSAttributedString> String = NSAttributedString>
Ref<String> attributedStringWithString(const Ref<NSString>& string,
                                       const Ref<NSDictionary>& attributes = nullptr) {
  return make<String>(string, attributes);
}

/// `ellipse<NSAttributedString>()`: U+2026 without attributes, immutable whichever class is named.
template <std::derived_from<NSAttributedString> String>
Ref<NSAttributedString> ellipse() {
  return attributedStringWithString(ellipse<NSString>());
}

/// A copy with the attribute added, over the whole text unless a range is given.
ZV_EXPORT Ref<NSMutableAttributedString> attributedStringByAddingAttribute(
    const Ref<NSAttributedString>& self, const Ref<NSString>& name, const Ref<NSObject>& value);
ZV_EXPORT Ref<NSMutableAttributedString> attributedStringByAddingAttribute(
    const Ref<NSAttributedString>& self, const Ref<NSString>& name, const Ref<NSObject>& value,
    NSRange range);

/// The plain text without attachments or leading white space, each run of spaces, tabs and line ends
/// made one space. With `truncate` it stops once it has `maxLength` units; a negative length never
/// stops it, and 0 stops it after the first unit.
ZV_EXPORT Ref<NSAttributedString> stripWhitespaceByTruncating(const Ref<NSAttributedString>& self,
                                                              bool truncate, std::int32_t maxLength);

/// \name Edits
/// The new text gets exactly the given attributes. An index outside the text raises
/// `NSRangeException` and changes nothing.
/// @{
ZV_EXPORT void appendString(const Ref<NSMutableAttributedString>& self, const Ref<NSString>& string,
                            const Ref<NSDictionary>& attributes = nullptr);
ZV_EXPORT void insertString(const Ref<NSMutableAttributedString>& self, const Ref<NSString>& string,
                            NSUInteger index, const Ref<NSDictionary>& attributes = nullptr);
ZV_EXPORT void setString(const Ref<NSMutableAttributedString>& self, const Ref<NSString>& string,
                         const Ref<NSDictionary>& attributes = nullptr);
ZV_EXPORT void deleteLastCharacter(const Ref<NSMutableAttributedString>& self);
/// @}

}  // namespace zv

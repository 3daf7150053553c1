/*
 * Builds changed copies of attributed text and edits mutable attributed text in place. Adding an
 * attribute works on a mutable copy, so the source keeps its own attributes. The in-place edits
 * all come down to one `replaceCharactersInRange` call, with an empty range for an insertion and
 * an empty text for a deletion. Stripping goes through plain UTF-16 units, so its result carries
 * no attributes.
 */
#include "ZVFoundation/Source/Core/Text/NSAttributedString+ZVExtensions.h"

namespace zv {

Ref<NSMutableAttributedString> attributedStringByAddingAttribute(const Ref<NSAttributedString>& self,
                                                                 const Ref<NSString>& name,
                                                                 const Ref<NSObject>& value) {
  return attributedStringByAddingAttribute(self, name, value, {0, self->length()});
}

Ref<NSMutableAttributedString> attributedStringByAddingAttribute(const Ref<NSAttributedString>& self,
                                                                 const Ref<NSString>& name,
                                                                 const Ref<NSObject>& value, NSRange range) {
  Ref<NSMutableAttributedString> result = self->mutableCopy();
  result->addAttribute(name, value, range);
  return result;
}

Ref<NSAttributedString> stripWhitespaceByTruncating(const Ref<NSAttributedString>& self, bool truncate,
                                                    std::int32_t maxLength) {
  const Ref<NSString> text = self->string();
  std::u16string plain;
  for (const unichar unit : text->characters()) {
    const bool isSpace = unit == u' ' || unit == u'\t' || unit == u'\n' || unit == u'\r';
    // Looking at the output, not at the previous unit, makes one space of two that have only an
    // attachment between them.
    if (unit == NSAttachmentCharacter || (isSpace && plain.ends_with(u' '))) continue;
    if (!isSpace || !plain.empty()) plain += isSpace ? u' ' : unit;
    // The test follows the append, so "ab" with a limit of 0 gives "a". Without the sign test a
    // negative limit would end the loop at once.
    if (truncate && maxLength >= 0 && std::ssize(plain) >= maxLength) break;
  }
  return attributedStringWithString(plain);
}

void appendString(const Ref<NSMutableAttributedString>& self, const Ref<NSString>& string,
                  const Ref<NSDictionary>& attributes) {
  insertString(self, string, self->length(), attributes);
}

void insertString(const Ref<NSMutableAttributedString>& self, const Ref<NSString>& string, NSUInteger index,
                  const Ref<NSDictionary>& attributes) {
  self->replaceCharactersInRange({index, 0}, attributedStringWithString(string, attributes));
}

void setString(const Ref<NSMutableAttributedString>& self, const Ref<NSString>& string,
               const Ref<NSDictionary>& attributes) {
  self->replaceCharactersInRange({0, self->length()}, attributedStringWithString(string, attributes));
}

void deleteLastCharacter(const Ref<NSMutableAttributedString>& self) {
  // For an empty text the location wraps round to the largest `NSUInteger`, which is outside the
  // text.
  self->replaceCharactersInRange({self->length() - 1, 1}, attributedString());
}

}  // namespace zv

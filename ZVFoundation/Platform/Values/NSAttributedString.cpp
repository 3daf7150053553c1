/*
 * Text and its attributes are kept as two parallel sequences, with one dictionary handle for each
 * UTF-16 unit, and every edit must leave both the same length. Units and copies share
 * dictionaries, so a change of attributes never edits one in place but puts a new one in its
 * stead.
 */
#include "ZVFoundation/Platform/Values/NSAttributedString.h"

namespace zv {

NSAttributedString::NSAttributedString(const Ref<NSString>& string, const Ref<NSDictionary>& attributes)
    : _text(string->characters()),
      _attributes(_text.size(), attributes ? attributes->copy() : NSDictionary::dictionary()) {}

Ref<NSDictionary> NSAttributedString::attributesAtIndex(NSUInteger index) const {
  checkIndex(index, length());
  return _attributes[index];
}

template <class Kind>
Ref<Kind> NSAttributedString::copyAs() const {
  auto duplicate = make<Kind>();
  duplicate->_text = _text;
  duplicate->_attributes = _attributes;
  return duplicate;
}

Ref<NSMutableAttributedString> NSAttributedString::mutableCopy() const {
  return copyAs<NSMutableAttributedString>();
}

bool NSAttributedString::isEqual(const Ref<NSObject>& other) const {
  const auto that = cast<NSAttributedString>(other);
  // The texts are compared first, which also proves that the second attribute list is as long as
  // the first.
  return that && that->_text == _text &&
         std::equal(_attributes.begin(), _attributes.end(), that->_attributes.begin(), equalObjects);
}

// Strings that differ only in attributes share a hash, which is allowed; isEqual tells them apart.
NSUInteger NSAttributedString::hash() const { return std::hash<std::u16string>{}(_text); }

Ref<NSObject> NSAttributedString::mutableCopyObject() const { return mutableCopy(); }

void NSMutableAttributedString::addAttribute(const Ref<NSString>& name, const Ref<NSObject>& value,
                                             NSRange range) {
  checkRange(range, length());
  Ref<NSDictionary> before;
  Ref<NSDictionary> after;
  for (auto& attributes : std::span(_attributes).subspan(range.location, range.length)) {
    // A new dictionary is made only where the old one differs from that of the unit before, so
    // units holding D D E E cost two copies, not four, and runs stay shared. The old handle is
    // kept in before because the unit itself is overwritten below.
    if (attributes != before) {
      before = attributes;
      const auto edited = before->mutableCopy();
      edited->setObject(value, name);
      after = edited->copy();
    }
    attributes = after;
  }
}

void NSMutableAttributedString::replaceCharactersInRange(NSRange range,
                                                         const Ref<NSAttributedString>& replacement) {
  checkRange(range, length());
  const std::vector<Ref<NSDictionary>> inserted = replacement->_attributes;  // The replacement may be `this`.
  _text.replace(range.location, range.length, replacement->_text);
  const auto first = _attributes.begin() + static_cast<std::ptrdiff_t>(range.location);
  // With four units, the range {1, 2} leaves the gap before the old fourth, where the new handles
  // go.
  const auto gap = _attributes.erase(first, first + static_cast<std::ptrdiff_t>(range.length));
  _attributes.insert(gap, inserted.begin(), inserted.end());
}

Ref<NSObject> NSMutableAttributedString::copyObject() const { return copyAs<NSAttributedString>(); }

}  // namespace zv

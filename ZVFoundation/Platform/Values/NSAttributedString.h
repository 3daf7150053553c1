#pragma once

#include <vector>

#include "ZVFoundation/Platform/Values/NSDictionary.h"
#include "ZVFoundation/Platform/Values/NSString.h"

namespace zv {

class NSMutableAttributedString;

/// Marks the place of an attachment in the text.
inline constexpr unichar NSAttachmentCharacter = u'\uFFFC';

/// Text in which every unit carries a dictionary of attributes. An index or range outside it raises
/// `NSRangeException`.
class ZV_EXPORT NSAttributedString : public NSObject {
 public:
  NSAttributedString() = default;
  /// Nil attributes are none.
  explicit NSAttributedString(const Ref<NSString>& string, const Ref<NSDictionary>& attributes = nullptr);

  Ref<NSString> string() const { return _text; }
  NSUInteger length() const { return _text.size(); }
  Ref<NSDictionary> attributesAtIndex(NSUInteger index) const;

  Ref<NSMutableAttributedString> mutableCopy() const;

  bool isEqual(const Ref<NSObject>& other) const override;
  NSUInteger hash() const override;
  Ref<NSString> description() const override { return string(); }
  Ref<NSObject> mutableCopyObject() const override;

 private:
  friend class NSMutableAttributedString;

  template <class Kind>
  Ref<Kind> copyAs() const;

  std::u16string _text;
  /// One for each unit; the units of a run share theirs.
  std::vector<Ref<NSDictionary>> _attributes;
};

class ZV_EXPORT NSMutableAttributedString : public NSAttributedString {
 public:
  using NSAttributedString::NSAttributedString;

  void addAttribute(const Ref<NSString>& name, const Ref<NSObject>& value, NSRange range);
  void replaceCharactersInRange(NSRange range, const Ref<NSAttributedString>& replacement);

  Ref<NSObject> copyObject() const override;
};

}  // namespace zv

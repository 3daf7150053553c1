#pragma once

#include <map>

#include "ZVFoundation/Platform/Values/NSDictionary.h"
#include "ZVFoundation/Platform/Values/NSString.h"

namespace zv {

/// One BEGIN ... END block: named entries in the order of the text. Names may repeat. An entry is
/// - a `ZVvParserProperty`,
/// - a nested `ZVvParserCard`, under the name "card", or
/// - a group: the lines "item1.TEL" and "item1.URL" give one `NSMutableDictionary` under "item1", with
///   their properties under "TEL" and "URL".
///
/// An index at or beyond `count` raises `NSRangeException`.
class ZV_EXPORT ZVvParserCard : public NSObject {
 public:
  /// The value of the BEGIN line, such as "VCARD"; nil when that is empty or not UTF-8.
  const Ref<NSString>& cardName() const { return _cardName; }

  NSUInteger count() const { return _names.count(); }
  Ref<NSString> nameAtIndex(NSUInteger index) const;
  Ref<NSObject> propertyAtIndex(NSUInteger index) const { return _properties.objectAtIndex(index); }

  /// The first entry of that name, in any case; nil when there is none.
  Ref<NSObject> propertyWithName(const Ref<NSString>& name) const;
  /// Nil also when that entry is not a `Kind`.
  template <class Kind>
  Ref<Kind> propertyWithName(const Ref<NSString>& name) const {
    return cast<Kind>(propertyWithName(name));
  }

  /// Describes nested cards in full, however deep they go.
  Ref<NSString> description() const override;

  /// \name For the parser
  /// @{
  void addName(Ref<NSString> name, Ref<NSObject> property);
  void setCardName(Ref<NSString> name) { _cardName = std::move(name); }
  /// The group of that name, in any case, which is added if it is new. A property or a nested card
  /// of the same name is left alone.
  Ref<NSMutableDictionary> groupWithName(const Ref<NSString>& name);
  /// @}

 private:
  struct IgnoringCase {
    bool operator()(const Ref<NSString>& left, const Ref<NSString>& right) const {
      return left->caseInsensitiveCompare(right) == NSOrderedAscending;
    }
  };

  Ref<NSString> _cardName;
  NSMutableArray _names;
  NSMutableArray _properties;
  /// Spares each grouped line a search through all the entries.
  std::map<Ref<NSString>, Ref<NSMutableDictionary>, IgnoringCase> _groups;
};

}  // namespace zv

#pragma once

#include "ZVFoundation/Platform/Values/NSArray.h"
#include "ZVFoundation/Platform/Values/NSData.h"
#include "ZVFoundation/Platform/Values/NSString.h"

namespace zv {

/// One content line without its name: the parameters, in order, and the bytes of the value.
/// An index at or beyond `count` raises `NSRangeException`.
class ZV_EXPORT ZVvParserProperty : public NSObject {
 public:
  template <std::derived_from<ZVvParserProperty> Property = ZVvParserProperty>
  static Ref<Property> property() {
    return make<Property>();
  }

  /// The number of parameters.
  NSUInteger count() const { return _propertyLabels.count(); }
  Ref<NSString> labelAtIndex(NSUInteger index) const;
  /// Nil for a parameter without a value. A quoted value keeps its quotes.
  Ref<NSString> valueAtIndex(NSUInteger index) const;

  /// The value after quoted-printable or base-64 decoding. Not a copy: `appendData` changes it.
  Ref<NSData> data() const { return _propertyData; }
  /// Nil when the value is not UTF-8.
  Ref<NSString> stringValue() const;

  /// `value` may be nil; a nil `label` raises `NSInvalidArgumentException`.
  void addValue(Ref<NSString> value, Ref<NSString> label);
  void appendData(const Ref<NSData>& data);
  void appendBytes(std::string_view bytes) { _propertyData->appendBytes(bytes.data(), bytes.size()); }

 private:
  NSMutableArray _propertyLabels;
  NSMutableArray _propertyValues;
  const Ref<NSMutableData> _propertyData = make<NSMutableData>();
};

}  // namespace zv

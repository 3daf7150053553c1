/*
 * Stores the parameters of a line as labels and values under a common index, and gathers the bytes
 * of its value in one buffer, which is decoded afresh at each call of `stringValue`.
 */
#include "ZVFoundation/Source/VCard/ZVvParserProperty.h"

#include "ZVFoundation/Platform/Objects/NSException.h"
#include "ZVFoundation/Platform/Values/NSNull.h"
#include "ZVFoundation/Source/Core/Text/NSString+ZVExtensions.h"

namespace zv {

Ref<NSString> ZVvParserProperty::labelAtIndex(NSUInteger index) const {
  return _propertyLabels.objectAtIndex<NSString>(index);
}

Ref<NSString> ZVvParserProperty::valueAtIndex(NSUInteger index) const {
  return _propertyValues.objectAtIndex<NSString>(index);
}

Ref<NSString> ZVvParserProperty::stringValue() const {
  return stringWithData(_propertyData, NSUTF8StringEncoding);
}

void ZVvParserProperty::addValue(Ref<NSString> value, Ref<NSString> label) {
  checkNotNil(label, "label");
  // `NSNull` holds the place of a missing value; without it, later values would slip to the wrong
  // labels.
  _propertyValues.addObject(value ? Ref<NSObject>(std::move(value)) : NSNull::null());
  _propertyLabels.addObject(std::move(label));
}

void ZVvParserProperty::appendData(const Ref<NSData>& data) {
  if (data) _propertyData->appendData(data);
}

}  // namespace zv

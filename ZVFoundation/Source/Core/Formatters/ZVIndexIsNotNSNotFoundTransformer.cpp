/*
 * Casts to a number first, so nil or another class gives false before anything is compared with
 * NSNotFound.
 */
#include "ZVFoundation/Source/Core/Formatters/ZVIndexIsNotNSNotFoundTransformer.h"

#include "ZVFoundation/Platform/Values/NSNumber.h"

namespace zv {

Ref<NSObject> ZVIndexIsNotNSNotFoundTransformer::transformedValue(const Ref<NSObject>& value) const {
  const auto index = cast<NSNumber>(value);
  return NSNumber::numberWithBool(index && index->unsignedIntegerValue() != NSNotFound);
}

}  // namespace zv

/*
 * Converts index sets to and from arrays of numbers and separated text. `stringValue` builds on
 * `allIndexes`, and the two `detail` functions gather the storage from which the header's
 * templates make a set of the class asked for.
 */
#include "ZVFoundation/Platform/Values/NSNumber.h"
#include "ZVFoundation/Source/Core/Collections/NSIndexSet+ZVExtensions.h"
#include "ZVFoundation/Source/Core/Text/NSString+ZVExtensions.h"

namespace zv {
namespace {

// `stringValue` joins with it and `indexesInString` splits by it, so both must use the same one
// for text to survive a round trip.
constexpr const char* kSeparator = "|";

}  // namespace

NSIndexSet::Storage detail::indexesInArray(const Ref<NSArray>& array) {
  NSIndexSet::Storage indexes;
  for (const auto& element : array) {
    if (const auto number = cast<NSNumber>(element)) {
      // The end is only a hint: it makes ascending input quick, and other orders still land in the
      // right place.
      indexes.insert(indexes.end(), number->unsignedIntegerValue());
    }
  }
  return indexes;
}

NSIndexSet::Storage detail::indexesInString(const Ref<NSString>& string) {
  NSIndexSet::Storage indexes;
  // Splitting an empty string gives one empty component, which would count as index 0 instead of
  // giving the empty set.
  if (!string || isEmpty(string)) return indexes;
  for (const auto& component : string->componentsSeparatedByString(kSeparator)) {
    indexes.insert(indexes.end(), unsignedIntegerValue(cast<NSString>(component)));
  }
  return indexes;
}

Ref<NSString> stringValue(const Ref<NSIndexSet>& self) {
  return allIndexes(self)->componentsJoinedByString(kSeparator);
}

Ref<NSMutableArray> allIndexes(const Ref<NSIndexSet>& self) {
  auto numbers = NSMutableArray::array();
  for (const NSUInteger index : self) numbers->addObject(NSNumber::numberWithUnsignedInteger(index));
  return numbers;
}

void minusSet(const Ref<NSMutableIndexSet>& self, const Ref<NSIndexSet>& other) {
  // A list of the indexes, because `other` may be `self`.
  const std::vector<NSUInteger> unwanted(other.begin(), other.end());
  for (const NSUInteger index : unwanted) self->removeIndex(index);
}

}  // namespace zv

#pragma once

#include "ZVFoundation/Platform/Values/NSArray.h"
#include "ZVFoundation/Platform/Values/NSIndexSet.h"

namespace zv {

namespace detail {
ZV_EXPORT NSIndexSet::Storage indexesInArray(const Ref<NSArray>& array);
ZV_EXPORT NSIndexSet::Storage indexesInString(const Ref<NSString>& string);
}  // namespace detail

/// \name Constructors
/// Each makes a set of the class `IndexSet`; order and repeats do not matter. A number that is no
/// index, such as a negative one, raises `NSRangeException`.
/// @{

/// Elements that are not numbers are passed over.
template <std::derived_from<NSIndexSet> IndexSet = NSIndexSet>
Ref<IndexSet> indexSetWithArray(const Ref<NSArray>& array) {
  return make<IndexSet>(detail::indexesInArray(array));
}

/// Takes the indexes up to the first `NSNotFound`.
template <std::derived_from<NSIndexSet> IndexSet = NSIndexSet>
Ref<IndexSet> initWithIndexes(std::initializer_list<NSUInteger> indexes) {
  return make<IndexSet>(NSIndexSet::Storage(indexes.begin(), std::ranges::find(indexes, NSNotFound)));
}

/// The inverse of `stringValue`. A component without digits counts as 0; nil is the empty set.
template <std::derived_from<NSIndexSet> IndexSet = NSIndexSet>
Ref<IndexSet> initWithStringValue(const Ref<NSString>& string) {
  return make<IndexSet>(detail::indexesInString(string));
}
/// @}

/// The indexes in ascending order, such as "1|5|9"; the empty string for the empty set.
ZV_EXPORT Ref<NSString> stringValue(const Ref<NSIndexSet>& self);
/// The indexes as numbers, in ascending order.
ZV_EXPORT Ref<NSMutableArray> allIndexes(const Ref<NSIndexSet>& self);

/// Removes every index that `other` holds.
ZV_EXPORT void minusSet(const Ref<NSMutableIndexSet>& self, const Ref<NSIndexSet>& other);

}  // namespace zv

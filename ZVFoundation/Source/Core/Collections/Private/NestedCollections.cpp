/*
 * Copies and merges arrays and dictionaries recursively. `deepCopy` and `merge` pass each value to
 * a helper, which calls them again for a nested collection with `depth.deeper()`. That call is
 * what stops a collection that holds itself from recursing without end.
 */
#include "ZVFoundation/Source/Core/Collections/Private/NestedCollections.h"

#include "ZVFoundation/Platform/Values/NSString.h"

namespace zv::nested {
namespace {

// Counted from 0 at the outermost collection: 512 nested calls of `deeper` succeed, and the next
// one raises.
constexpr int kMaximumLevels = 512;

Ref<NSObject> deepCopyOfValue(const Ref<NSObject>& value, Depth depth) {
  if (const auto array = cast<NSArray>(value)) return deepCopy(*array, depth.deeper());
  if (const auto dictionary = cast<NSDictionary>(value)) return deepCopy(*dictionary, depth.deeper());
  return value->mutableCopyObject();
}

// Merges into a mutable copy of `mine`, so others who hold the nested collection do not see it
// change. The caller has to store the result in place of the old value.
template <class Collection>
Ref<NSObject> mergedAs(const Ref<NSObject>& mine, const Ref<NSObject>& theirs, Depth depth) {
  if (!isKindOfClass<Collection>(mine) || !isKindOfClass<Collection>(theirs)) return nullptr;
  auto merged = cast<Collection>(mine)->mutableCopy();
  merge(*merged, *cast<Collection>(theirs), depth.deeper());
  return merged;
}

/// Nil unless both values are arrays or both are dictionaries.
Ref<NSObject> mergedValues(const Ref<NSObject>& mine, const Ref<NSObject>& theirs, Depth depth) {
  if (auto array = mergedAs<NSArray>(mine, theirs, depth)) return array;
  return mergedAs<NSDictionary>(mine, theirs, depth);
}

}  // namespace

Depth Depth::deeper() const {
  if (_levels == kMaximumLevels) {
    NSException::raise(NSInvalidArgumentException, "A collection holds itself or is nested too deeply");
  }
  Depth next;
  next._levels = _levels + 1;
  return next;
}

Ref<NSMutableArray> deepCopy(const NSArray& array, Depth depth) {
  NSArray::Storage copies;
  copies.reserve(array.count());
  for (const auto& element : array) copies.push_back(deepCopyOfValue(element, depth));
  return make<NSMutableArray>(std::move(copies));
}

Ref<NSMutableDictionary> deepCopy(const NSDictionary& dictionary, Depth depth) {
  auto copy = NSMutableDictionary::dictionary();
  for (const auto& [key, value] : dictionary) copy->setObject(deepCopyOfValue(value, depth), key);
  return copy;
}

// `mine` grows during the loop, and appended elements are compared at later indexes. For `[a]`
// with `[b, b]`, index 0 differs and appends b; index 1 then finds that b and appends nothing,
// which gives `[a, b]`.
void merge(NSMutableArray& mine, const NSArray& theirs, Depth depth) {
  // Read once, so that appending could not lengthen the loop if both were the same array.
  const NSUInteger count = theirs.count();
  for (NSUInteger index = 0; index < count; ++index) {
    // Nil beyond the end of `mine`; no element equals nil, so the other element is appended.
    const auto own = index < mine.count() ? mine.objectAtIndex(index) : nullptr;
    const auto other = theirs.objectAtIndex(index);
    if (auto merged = mergedValues(own, other, depth)) {
      mine.replaceObjectAtIndex(index, std::move(merged));
    } else if (!other->isEqual(own)) {
      mine.addObject(other);
    }
  }
}

void merge(NSMutableDictionary& mine, const NSDictionary& theirs, Depth depth) {
  // A list of the keys, because `theirs` may be `mine`.
  for (const auto& key : theirs.allKeys()) {
    const auto other = theirs.objectForKey(key);
    const auto merged = mergedValues(mine.objectForKey(key), other, depth);
    // Where the two values do not merge, that of `theirs` wins: `{k: 1}` with `{k: 2}` gives `{k:
    // 2}`.
    mine.setObject(merged ? merged : other, key);
  }
}

}  // namespace zv::nested

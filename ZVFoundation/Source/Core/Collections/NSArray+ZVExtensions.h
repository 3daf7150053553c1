#pragma once

#include <vector>

#include "ZVFoundation/Platform/Objects/Selector.h"
#include "ZVFoundation/Platform/Values/NSData.h"
#include "ZVFoundation/Platform/Values/NSDictionary.h"
#include "ZVFoundation/Platform/Values/NSIndexSet.h"
#include "ZVFoundation/Platform/Values/TextEncoding.h"

namespace zv {

/// \name New arrays
/// @{

/// An array of the class `Array` that holds `object`, or nothing when that is nil.
template <std::derived_from<NSArray> Array = NSArray>
Ref<Array> initWithObject(const Ref<NSObject>& object) {
  return make<Array>(NSArray::Storage(object ? 1 : 0, object));
}

ZV_EXPORT Ref<NSArray> arrayByInsertingObject(const Ref<NSArray>& self, const Ref<NSObject>& object,
                                              std::uint32_t index);
/// Both leave out every equal element.
ZV_EXPORT Ref<NSMutableArray> arrayByRemovingObject(const Ref<NSArray>& self, const Ref<NSObject>& object);
ZV_EXPORT Ref<NSMutableArray> arrayByRemovingObjectsFromArray(const Ref<NSArray>& self,
                                                              const Ref<NSArray>& others);

/// New mutable arrays and dictionaries at every level, holding the `mutableCopyObject` of all else.
/// Raises `NSInvalidArgumentException` for a collection that holds itself or is hundreds of levels deep.
ZV_EXPORT Ref<NSMutableArray> deepMutableCopy(const Ref<NSArray>& self);
/// @}

/// \name Questions
/// @{

/// Nil for an empty array.
ZV_EXPORT Ref<NSObject> firstObject(const Ref<NSArray>& self);
ZV_EXPORT Ref<NSMutableIndexSet> indexesOfObject(const Ref<NSArray>& self, const Ref<NSObject>& object);
ZV_EXPORT bool intersectsArray(const Ref<NSArray>& self, const Ref<NSArray>& other);
ZV_EXPORT bool isMutable(const Ref<NSArray>& self);
/// True for an empty array.
ZV_EXPORT bool areAllObjectsEqual(const Ref<NSArray>& self, const Ref<NSObject>& object);
/// True when `valueForKey` gives equal values for all elements, or nil for all.
ZV_EXPORT bool allHaveSameKey(const Ref<NSArray>& self, const Ref<NSString>& key);
/// @}

/// \name Elements that are dictionaries
/// Other elements, and dictionaries without the key, are passed over.
/// @{
ZV_EXPORT bool containsAtLeastOneDictionaryWithObjectForKey(const Ref<NSArray>& self,
                                                            const Ref<NSObject>& key);
/// The first match, or `NSNotFound`.
ZV_EXPORT NSUInteger indexOfDictionaryWithObject(const Ref<NSArray>& self, const Ref<NSObject>& object,
                                                 const Ref<NSObject>& key);
/// The first match, or nil.
ZV_EXPORT Ref<NSDictionary> searchForDictionaryWithObject(const Ref<NSArray>& self,
                                                          const Ref<NSObject>& object,
                                                          const Ref<NSObject>& key);
ZV_EXPORT Ref<NSMutableArray> arrayOfObjectsInDictionariesForKey(const Ref<NSArray>& self,
                                                                 const Ref<NSObject>& key);
/// @}

/// Sends `selector` to `target` once with each element.
ZV_EXPORT void doForEach(const Ref<NSArray>& self, const Selector& selector, const Ref<NSObject>& target);

/// \name Sending a selector to every element
/// Elements that do not answer it are skipped, and results dropped. The null selector raises
/// `NSInvalidArgumentException`, also for an empty array.
/// @{
ZV_EXPORT void makeObjectsPerformSelector(const Ref<NSArray>& self, const Selector& selector,
                                          const Ref<NSObject>& first, const Ref<NSObject>& second);
ZV_EXPORT void makeObjectsPerformSelectorWithUnsignedInteger(const Ref<NSArray>& self,
                                                             const Selector& selector, NSUInteger value);
ZV_EXPORT void makeObjectsPerformSelectorWithSelector(const Ref<NSArray>& self, const Selector& selector,
                                                      const Selector& value);
ZV_EXPORT void makeObjectsPerformSelectorWithLongLong(const Ref<NSArray>& self, const Selector& selector,
                                                      long long value);
ZV_EXPORT void makeObjectsPerformSelectorWithInt(const Ref<NSArray>& self, const Selector& selector,
                                                 int value);
ZV_EXPORT void makeObjectsPerformSelectorWithBool(const Ref<NSArray>& self, const Selector& selector,
                                                  bool value);
/// @}

/// A null-terminated list of NUL-terminated byte strings, such as `execv` takes.
struct CStringArray {
  /// The list. Its strings are valid while this value, or a copy of it, lives.
  std::vector<char*> pointers;
  std::vector<Ref<NSMutableData>> storage;
};

/// The place of a string that the encoding cannot hold is null. An element that is no string fails
/// an assertion.
ZV_EXPORT CStringArray cArrayUsingEncoding(const Ref<NSArray>& self, NSStringEncoding encoding);

/// \name Edits
/// An index outside the array, or an object that is not in it, raises `NSRangeException` and
/// changes nothing.
/// @{

/// Appends the objects up to the first nil.
ZV_EXPORT void addObjects(const Ref<NSMutableArray>& self, std::initializer_list<Ref<NSObject>> objects);
ZV_EXPORT void insertObjectsFromArray(const Ref<NSMutableArray>& self, const Ref<NSArray>& others,
                                      NSUInteger index);
/// Replaces the first equal element.
ZV_EXPORT void replaceObject(const Ref<NSMutableArray>& self, const Ref<NSObject>& oldObject,
                             const Ref<NSObject>& newObject);

/// Puts the element in front of the one that stood at `toIndex`, or last when that is the count.
ZV_EXPORT void moveObjectAtIndex(const Ref<NSMutableArray>& self, NSUInteger fromIndex, NSUInteger toIndex);
/// The same for the first equal element.
ZV_EXPORT void moveObject(const Ref<NSMutableArray>& self, const Ref<NSObject>& object, NSUInteger toIndex);
/// @}

ZV_EXPORT void removeObjectsEqualTo(const Ref<NSMutableArray>& self, const Ref<NSObject>& object);
/// Removes each element that compares the same as one of `others`, and every element equal to it.
ZV_EXPORT void removeObjectsInArray(const Ref<NSMutableArray>& self, const Ref<NSArray>& others,
                                    const Selector& comparisonSelector);

/// Merges by position. Two arrays, or two dictionaries, at one index are merged into a new one; any
/// other element of `other` is appended unless an equal one stands at its index by then.
/// `[a, b]` with `[a, c, d]` gives `[a, b, c, d]`. Nesting is limited as in `deepMutableCopy`.
ZV_EXPORT void mergeObjectsFromArray(const Ref<NSMutableArray>& self, const Ref<NSArray>& other);

}  // namespace zv

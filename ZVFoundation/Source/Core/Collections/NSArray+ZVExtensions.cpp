/*
 * Adds look-ups, edited copies, bulk message sends and in-place edits to arrays, as free functions
 * that take the array as `self`. The searches through dictionaries rest on `entryOf`, which lets
 * arrays of mixed content pass, and the `makeObjectsPerformSelector` family shares
 * `sendToAllThatAnswer`. Deep copying and merging are handed to the `nested` helpers. Functions
 * that return an array work on a new one and leave the receiver alone, while those that take an
 * `NSMutableArray` change it in place.
 */
#include "ZVFoundation/Platform/Values/NSKeyValueCoding.h"
#include "ZVFoundation/Platform/Values/NSSet.h"
#include "ZVFoundation/Source/Core/Collections/NSArray+ZVExtensions.h"
#include "ZVFoundation/Source/Core/Collections/NSData+ZVExtensions.h"
#include "ZVFoundation/Source/Core/Collections/Private/NestedCollections.h"
#include "ZVFoundation/Source/Core/Runtime/NSObject+ZVExtensions.h"

namespace zv {
namespace {

/// Nil also when `element` is no dictionary.
Ref<NSObject> entryOf(const Ref<NSObject>& element, const Ref<NSObject>& key) {
  const auto dictionary = cast<NSDictionary>(element);
  return dictionary ? dictionary->objectForKey(key) : nullptr;
}

// `keywords` only completes the error text: "withInt:" gives "-[NSArray
// makeObjectsPerformSelector:withInt:] nil selector". The selector is checked before the walk, so
// a nil one is an error even for an empty array. Elements that do not answer it are skipped
// silently.
void sendToAllThatAnswer(const Ref<NSArray>& array, const char* keywords, const Selector& selector,
                         const auto&... arguments) {
  if (!selector) {
    NSException::raise(NSInvalidArgumentException, "-[NSArray makeObjectsPerformSelector:%s] nil selector",
                       keywords);
  }
  for (const auto& element : array) {
    if (selector.isAnsweredBy(element)) selector.sendTo(element, arguments...);
  }
}

/// Nil when the encoding cannot hold the string.
Ref<NSMutableData> terminatedBytesOf(const Ref<NSString>& string, NSStringEncoding encoding) {
  // The caller casts each element to a string, so one of another class arrives here as nil.
  NSAssert(string, "Array must be 100%% composed of strings");
  const auto encoded = string->dataUsingEncoding(encoding);
  if (!encoded) return nullptr;
  auto bytes = encoded->mutableCopy();
  appendByte(bytes, 0);
  return bytes;
}

}  // namespace

// The edit is made on a mutable copy, and the second copy makes the result immutable, unlike the
// two removing functions below, which hand out the mutable copy itself.
Ref<NSArray> arrayByInsertingObject(const Ref<NSArray>& self, const Ref<NSObject>& object,
                                    std::uint32_t index) {
  const auto array = self->mutableCopy();
  array->insertObject(object, index);
  return array->copy();
}

Ref<NSMutableArray> arrayByRemovingObject(const Ref<NSArray>& self, const Ref<NSObject>& object) {
  auto array = self->mutableCopy();
  array->removeObject(object);
  return array;
}

Ref<NSMutableArray> arrayByRemovingObjectsFromArray(const Ref<NSArray>& self, const Ref<NSArray>& others) {
  auto array = self->mutableCopy();
  array->removeObjectsInArray(others);
  return array;
}

// The receiver is dereferenced here, so it must not be nil.
Ref<NSMutableArray> deepMutableCopy(const Ref<NSArray>& self) { return nested::deepCopy(*self, {}); }

// Nil for a nil receiver as well as for an empty array, so callers need no check of their own.
Ref<NSObject> firstObject(const Ref<NSArray>& self) {
  return self && self->count() > 0 ? self->objectAtIndex(0) : nullptr;
}

// Each element is asked whether it equals `object`, and all matches count: for a, b, a and the
// object a the result holds 0 and 2. Without a match it is empty, not nil.
Ref<NSMutableIndexSet> indexesOfObject(const Ref<NSArray>& self, const Ref<NSObject>& object) {
  auto indexes = make<NSMutableIndexSet>();
  NSUInteger index = 0;
  for (const auto& element : self) {
    if (element->isEqual(object)) indexes->addIndex(index);
    ++index;
  }
  return indexes;
}

bool intersectsArray(const Ref<NSArray>& self, const Ref<NSArray>& other) {
  // The set is built once, so that each element costs a hash look-up instead of a walk of `other`.
  // Elements that are equal must therefore have equal hashes.
  const NSSet theirs(other);
  return std::any_of(self.begin(), self.end(),
                     [&](const auto& element) { return theirs.containsObject(element); });
}

// Goes by the class of the object itself, not by the type of the reference, which is `NSArray`
// either way.
bool isMutable(const Ref<NSArray>& self) { return isKindOfClass<NSMutableArray>(self); }

// True for an empty array.
bool areAllObjectsEqual(const Ref<NSArray>& self, const Ref<NSObject>& object) {
  return std::all_of(self.begin(), self.end(), [&](const auto& element) { return element->isEqual(object); });
}

bool allHaveSameKey(const Ref<NSArray>& self, const Ref<NSString>& key) {
  // The optional tells "no element yet" from a nil value, so a nil first value is still compared
  // with the second. It is the values under `key` that must agree, each with the one before; an
  // array of one element or none gives true.
  std::optional<Ref<NSObject>> previous;
  for (const auto& element : self) {
    auto value = valueForKey(element, key);
    if (previous && !equalObjects(*previous, value)) return false;
    previous = std::move(value);
  }
  return true;
}

bool containsAtLeastOneDictionaryWithObjectForKey(const Ref<NSArray>& self, const Ref<NSObject>& key) {
  return std::any_of(self.begin(), self.end(),
                     [&](const auto& element) { return entryOf(element, key) != nullptr; });
}

NSUInteger indexOfDictionaryWithObject(const Ref<NSArray>& self, const Ref<NSObject>& object,
                                       const Ref<NSObject>& key) {
  NSUInteger index = 0;
  for (const auto& element : self) {
    // The first match wins. Elements that are no dictionary or lack the key still advance `index`,
    // so the result is a position in `self`: in "x", {k: 1}, {k: 2} the value 2 under k is found
    // at 2.
    if (const auto value = entryOf(element, key); value && value->isEqual(object)) return index;
    ++index;
  }
  return NSNotFound;
}

Ref<NSDictionary> searchForDictionaryWithObject(const Ref<NSArray>& self, const Ref<NSObject>& object,
                                                const Ref<NSObject>& key) {
  const NSUInteger index = indexOfDictionaryWithObject(self, object, key);
  // The element can be taken as a dictionary because an index is only found where `entryOf` got a
  // value from one.
  return index == NSNotFound ? nullptr : self->objectAtIndex<NSDictionary>(index);
}

Ref<NSMutableArray> arrayOfObjectsInDictionariesForKey(const Ref<NSArray>& self, const Ref<NSObject>& key) {
  auto values = NSMutableArray::array();
  for (const auto& element : self) {
    // Elements without an entry are left out, so positions in the result need not match those in
    // `self`.
    if (auto value = entryOf(element, key)) values->addObject(std::move(value));
  }
  return values;
}

// The roles are turned round here: `target` receives the message once for each element, with the
// element as its argument. Nothing checks that it answers.
void doForEach(const Ref<NSArray>& self, const Selector& selector, const Ref<NSObject>& target) {
  for (const auto& element : self) selector.sendTo(target, element);
}

void makeObjectsPerformSelector(const Ref<NSArray>& self, const Selector& selector,
                                const Ref<NSObject>& first, const Ref<NSObject>& second) {
  sendToAllThatAnswer(self, "withObject:withObject:", selector, first, second);
}

void makeObjectsPerformSelectorWithUnsignedInteger(const Ref<NSArray>& self, const Selector& selector,
                                                   NSUInteger value) {
  sendToAllThatAnswer(self, "withUnsignedInteger:", selector, value);
}

// Here `value` is a mere argument; only `selector` is checked for nil.
void makeObjectsPerformSelectorWithSelector(const Ref<NSArray>& self, const Selector& selector,
                                            const Selector& value) {
  sendToAllThatAnswer(self, "withSelector:", selector, value);
}

void makeObjectsPerformSelectorWithLongLong(const Ref<NSArray>& self, const Selector& selector,
                                            long long value) {
  sendToAllThatAnswer(self, "withLongLong:", selector, value);
}

void makeObjectsPerformSelectorWithInt(const Ref<NSArray>& self, const Selector& selector, int value) {
  sendToAllThatAnswer(self, "withInt:", selector, value);
}

void makeObjectsPerformSelectorWithBool(const Ref<NSArray>& self, const Selector& selector, bool value) {
  sendToAllThatAnswer(self, "withBool:", selector, value);
}

// `pointers` lead into the data objects that `storage` holds, so they are good only as long as the
// result keeps those objects.
CStringArray cArrayUsingEncoding(const Ref<NSArray>& self, NSStringEncoding encoding) {
  CStringArray strings;
  for (const auto& element : self) {
    const auto& bytes = strings.storage.emplace_back(terminatedBytesOf(cast<NSString>(element), encoding));
    // A string that cannot be encoded still takes a slot, as null, which keeps each pointer at its
    // element's index.
    strings.pointers.push_back(bytes ? reinterpret_cast<char*>(bytes->mutableBytes().data()) : nullptr);
  }
  // The closing null is there for an empty array too.
  strings.pointers.push_back(nullptr);
  return strings;
}

void addObjects(const Ref<NSMutableArray>& self, std::initializer_list<Ref<NSObject>> objects) {
  for (const auto& object : objects) {
    // The first nil ends the list, as in a nil-terminated argument list: a, nil, b adds only a.
    if (!object) return;
    self->addObject(object);
  }
}

void insertObjectsFromArray(const Ref<NSMutableArray>& self, const Ref<NSArray>& others, NSUInteger index) {
  // Nothing to insert asks nothing of the index or the receiver.
  if (!others || others->count() == 0) return;
  if (others.get() == self.get()) {
    // A walk of the receiver that inserts into it raises once the first element is in, as any walk
    // of an array that changes does.
    for (const auto& object : others) self->insertObject(object, index++);
    return;
  }
  // A range of length 0 replaces nothing, so the new elements go in before the one now at `index`.
  self->replaceObjectsInRange({index, 0}, others);
}

void replaceObject(const Ref<NSMutableArray>& self, const Ref<NSObject>& oldObject,
                   const Ref<NSObject>& newObject) {
  // `oldObject` must be in the array, as the index found is passed straight on. Only its first
  // occurrence is replaced.
  self->replaceObjectAtIndex(self->indexOfObject(oldObject), newObject);
}

// `toIndex` names a gap in the array as it is before the move. From 0 to 3 in a, b, c, d, removing
// a shifts the gap to 2 and gives b, c, a, d; from 3 to 1 nothing before the gap shifts, and the
// result is a, d, b, c.
void moveObjectAtIndex(const Ref<NSMutableArray>& self, NSUInteger fromIndex, NSUInteger toIndex) {
  auto object = self->objectAtIndex(fromIndex);
  // Checked before the removal, while the array is still whole. The length of 0 lets `toIndex`
  // equal the count, which moves the object to the end.
  checkRange({toIndex, 0}, self->count());
  self->removeObjectAtIndex(fromIndex);
  self->insertObject(std::move(object), fromIndex < toIndex ? toIndex - 1 : toIndex);
}

void moveObject(const Ref<NSMutableArray>& self, const Ref<NSObject>& object, NSUInteger toIndex) {
  moveObjectAtIndex(self, self->indexOfObject(object), toIndex);
}

void removeObjectsEqualTo(const Ref<NSMutableArray>& self, const Ref<NSObject>& object) {
  // The indexes are gathered first, because the array must not change while it is walked.
  self->removeObjectsAtIndexes(indexesOfObject(self, object));
}

// Each element receives `comparisonSelector` with members of `others` as the argument, until one
// answers `NSOrderedSame`. Matches are collected and removed after the walk by the array's own
// method, which goes by equality, so an element equal to a match leaves with it.
void removeObjectsInArray(const Ref<NSMutableArray>& self, const Ref<NSArray>& others,
                          const Selector& comparisonSelector) {
  const auto matches = NSMutableArray::array();
  for (const auto& element : self) {
    const auto isSame = [&](const Ref<NSObject>& other) {
      return performSelectorAndReturnInt(element, comparisonSelector, other) == NSOrderedSame;
    };
    if (std::any_of(others.begin(), others.end(), isSame)) matches->addObject(element);
  }
  self->removeObjectsInArray(matches);
}

void mergeObjectsFromArray(const Ref<NSMutableArray>& self, const Ref<NSArray>& other) {
  // A nil `other` leaves the receiver as it is.
  if (other) nested::merge(*self, *other, {});
}

}  // namespace zv

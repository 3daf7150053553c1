/*
 * Ordered lists of objects over one vector of handles, in a fixed class and a mutable one derived
 * from it. Reads use the vector directly, while changes go through edit(), which also advances the
 * count handed to the iterators. Index, range and nil checks come before edit(), so a call that
 * fails one leaves the elements and the count alone.
 */
#include "ZVFoundation/Platform/Values/NSArray.h"

#include <iterator>

#include "ZVFoundation/Platform/Values/NSIndexSet.h"
#include "ZVFoundation/Platform/Values/NSSet.h"
#include "ZVFoundation/Platform/Values/NSString.h"

namespace zv {

NSArray::NSArray(Storage objects) : _objects(std::move(objects)) {
  for (const auto& object : _objects) checkNotNil(object, "element");
}

Ref<NSObject> NSArray::objectAtIndex(NSUInteger index) const {
  checkIndex(index, count());
  return _objects[index];
}

NSUInteger NSArray::indexOfObject(const Ref<NSObject>& object) const {
  for (NSUInteger index = 0; index < count(); ++index) {
    if (equalObjects(object, _objects[index])) return index;
  }
  return NSNotFound;
}

Ref<NSString> NSArray::componentsJoinedByString(const Ref<NSString>& separator) const {
  std::u16string joined;
  for (const auto& object : _objects) {
    // The first element is known by its address, which works only because the loop takes
    // references.
    if (&object != _objects.data()) joined += separator->characters();
    joined += object->description()->characters();
  }
  return make<NSString>(std::move(joined));
}

Ref<NSArray> NSArray::copy() const { return cast<NSArray>(copyObject()); }

Ref<NSMutableArray> NSArray::mutableCopy() const { return make<NSMutableArray>(_objects); }

bool NSArray::isEqual(const Ref<NSObject>& other) const {
  const auto array = cast<NSArray>(other);
  return array && std::equal(_objects.begin(), _objects.end(), array->_objects.begin(), array->_objects.end(),
                             equalObjects);
}

NSUInteger NSArray::hash() const {
  constexpr NSUInteger kMultiplier = 31;
  NSUInteger combined = count();
  // Multiplying at each step makes the order count: element hashes 5 and 7 give 2 * 31 + 5 = 67,
  // then 67 * 31 + 7 = 2084, while 7 and 5 give 2144.
  for (const auto& object : _objects) combined = combined * kMultiplier + object->hash();
  return combined;
}

Ref<NSString> NSArray::description() const {
  return NSString::stringWithFormat("(%@)", componentsJoinedByString(", "));
}

Ref<NSObject> NSArray::copyObject() const { return this; }

Ref<NSObject> NSArray::mutableCopyObject() const { return mutableCopy(); }

void NSMutableArray::addObject(Ref<NSObject> object) {
  checkNotNil(object, "element");
  edit().push_back(std::move(object));
}

void NSMutableArray::insertObject(Ref<NSObject> object, NSUInteger index) {
  checkNotNil(object, "element");
  // An empty range is checked instead of the index, so that an index equal to count() passes and
  // appends.
  checkRange({index, 0}, count());
  edit().insert(_objects.begin() + static_cast<std::ptrdiff_t>(index), std::move(object));
}

void NSMutableArray::replaceObjectAtIndex(NSUInteger index, Ref<NSObject> object) {
  checkNotNil(object, "element");
  checkIndex(index, count());
  edit()[index] = std::move(object);
}

void NSMutableArray::replaceObjectsInRange(NSRange range, const Ref<NSArray>& others) {
  checkRange(range, count());
  // This array's own elements are copied before they move.
  if (others.get() == this) return replaceObjectsInRange(range, copy());

  const auto incoming = others ? others->objects() : std::span<const Ref<NSObject>>();
  Storage& objects = edit();
  const auto first = objects.begin() + static_cast<std::ptrdiff_t>(range.location);
  const auto last = first + static_cast<std::ptrdiff_t>(range.length);
  // Held to the end, so that their destructors find the array in order.
  const Storage replaced(std::make_move_iterator(first), std::make_move_iterator(last));
  // erase() returns the place where the gap closed. With A B C D, the range {1, 2} and X coming
  // in, that is D, and the result is A X D.
  objects.insert(objects.erase(first, last), incoming.begin(), incoming.end());
}

void NSMutableArray::removeObjectAtIndex(NSUInteger index) {
  // Held to the end, so that its destructor finds the array in order.
  const Ref<NSObject> removed = objectAtIndex(index);
  edit().erase(_objects.begin() + static_cast<std::ptrdiff_t>(index));
}

void NSMutableArray::removeObjectsAtIndexes(const Ref<NSIndexSet>& indexes) {
  // One bad index raises here, before any element is touched.
  for (const NSUInteger index : indexes) checkIndex(index, count());
  Storage& objects = edit();
  // Nil can mark the elements to drop, since the array holds none. Marking moves nothing, so later
  // indexes stay right: 1 and 3 of A B C D leave A and C after one closing pass.
  for (const NSUInteger index : indexes) objects[index] = nullptr;
  std::erase(objects, nullptr);
}

void NSMutableArray::removeObject(const Ref<NSObject>& object) {
  // A handle of its own, as the argument may be one of the elements.
  std::erase_if(edit(), [unwanted = object](const auto& element) { return equalObjects(unwanted, element); });
}

void NSMutableArray::removeObjectsInArray(const Ref<NSArray>& others) {
  const NSSet unwanted(others);
  std::erase_if(edit(), [&](const auto& element) { return unwanted.containsObject(element); });
}

// The elements die with the temporary, once the array is already empty, so their destructors never
// see it half cleared.
void NSMutableArray::removeAllObjects() { Storage().swap(edit()); }

void NSMutableArray::sortUsingComparator(const Comparator& comparator) {
  // The comparator may read this array while it runs, so the sort works on a copy and swaps it in
  // when done.
  Storage sorted = _objects;
  std::stable_sort(sorted.begin(), sorted.end(),
                   [&](const auto& left, const auto& right) { return comparator(left, right) < 0; });
  edit().swap(sorted);
}

Ref<NSObject> NSMutableArray::copyObject() const { return make<NSArray>(_objects); }

}  // namespace zv

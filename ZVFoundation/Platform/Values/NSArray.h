#pragma once

#include <algorithm>
#include <functional>
#include <span>
#include <vector>

#include "ZVFoundation/Platform/Values/GuardedIterator.h"

namespace zv {

class NSIndexSet;
class NSMutableArray;

/// An ordered list of objects. It never holds nil: adding nil raises `NSInvalidArgumentException`,
/// and an index outside it `NSRangeException`. A nil array argument counts as empty.
///
///     auto days = NSArray::array({"Monday", "Tuesday"});
///     for (const auto& day : days) NSLog("%@", day);
class ZV_EXPORT NSArray : public NSObject {
 public:
  using Storage = std::vector<Ref<NSObject>>;
  using Iterator = GuardedIterator<Storage::const_iterator>;

  NSArray() = default;
  explicit NSArray(Storage objects);

  static Ref<NSArray> array(std::initializer_list<Ref<NSObject>> objects = {}) {
    return make<NSArray>(Storage(objects));
  }

  NSUInteger count() const { return _objects.size(); }
  Ref<NSObject> objectAtIndex(NSUInteger index) const;
  /// Nil when the element is not a `Kind`.
  template <class Kind>
  Ref<Kind> objectAtIndex(NSUInteger index) const {
    return cast<Kind>(objectAtIndex(index));
  }
  /// Nil for an empty array.
  Ref<NSObject> lastObject() const { return _objects.empty() ? nullptr : _objects.back(); }
  /// The elements at no cost; valid while the array lives unchanged.
  std::span<const Ref<NSObject>> objects() const { return _objects; }

  /// The first equal element, or `NSNotFound`.
  NSUInteger indexOfObject(const Ref<NSObject>& object) const;
  bool containsObject(const Ref<NSObject>& object) const { return indexOfObject(object) != NSNotFound; }
  /// The descriptions of the elements, with `separator` between them.
  Ref<NSString> componentsJoinedByString(const Ref<NSString>& separator) const;

  Iterator begin() const { return {_objects.begin(), _mutations}; }
  Iterator end() const { return {_objects.end(), _mutations}; }

  Ref<NSArray> copy() const;
  Ref<NSMutableArray> mutableCopy() const;

  bool isEqual(const Ref<NSObject>& other) const override;
  NSUInteger hash() const override;
  Ref<NSString> description() const override;
  Ref<NSObject> copyObject() const override;
  Ref<NSObject> mutableCopyObject() const override;

 private:
  friend class NSMutableArray;

  Storage _objects;
  NSUInteger _mutations = 0;
};

class ZV_EXPORT NSMutableArray : public NSArray {
 public:
  using NSArray::NSArray;

  static Ref<NSMutableArray> array(std::initializer_list<Ref<NSObject>> objects = {}) {
    return make<NSMutableArray>(Storage(objects));
  }

  void addObject(Ref<NSObject> object);
  void insertObject(Ref<NSObject> object, NSUInteger index);
  void replaceObjectAtIndex(NSUInteger index, Ref<NSObject> object);
  /// Puts the elements of `others`, in their order, in place of those in `range`, in time that grows
  /// with the two counts; an empty range inserts them at its location. `others` may be this array.
  void replaceObjectsInRange(NSRange range, const Ref<NSArray>& others);
  void removeObjectAtIndex(NSUInteger index);
  void removeObjectsAtIndexes(const Ref<NSIndexSet>& indexes);
  void removeLastObject() { removeObjectAtIndex(count() - 1); }
  /// Removes every equal element.
  void removeObject(const Ref<NSObject>& object);
  void removeObjectsInArray(const Ref<NSArray>& others);
  void removeAllObjects();

  using Comparator = std::function<NSComparisonResult(const Ref<NSObject>&, const Ref<NSObject>&)>;
  /// A stable sort. A comparator that raises leaves the array as it was.
  void sortUsingComparator(const Comparator& comparator);

  Ref<NSObject> copyObject() const override;

 private:
  Storage& edit() {
    ++_mutations;
    return _objects;
  }
};

}  // namespace zv

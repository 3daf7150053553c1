#pragma once

#include <unordered_set>

#include "ZVFoundation/Platform/Values/NSArray.h"

namespace zv {

class NSMutableSet;

/// Distinct objects, by `isEqual`, in no defined order. Adding nil raises
/// `NSInvalidArgumentException`.
class ZV_EXPORT NSSet : public NSObject {
 public:
  using Storage = std::unordered_set<Ref<NSObject>, ObjectHash, ObjectEqual>;
  using Iterator = GuardedIterator<Storage::const_iterator>;

  NSSet() = default;
  /// The distinct elements of an array, which may be nil.
  explicit NSSet(const Ref<NSArray>& objects);

  static Ref<NSSet> set(std::initializer_list<Ref<NSObject>> objects = {}) {
    return make<NSSet>(NSArray::array(objects));
  }

  NSUInteger count() const { return _objects.size(); }
  bool containsObject(const Ref<NSObject>& object) const { return _objects.contains(object); }
  /// In the order of a walk.
  Ref<NSArray> allObjects() const;

  Iterator begin() const { return {_objects.begin(), _mutations}; }
  Iterator end() const { return {_objects.end(), _mutations}; }

  bool isEqual(const Ref<NSObject>& other) const override;
  NSUInteger hash() const override;
  Ref<NSString> description() const override;
  Ref<NSObject> mutableCopyObject() const override;

 private:
  friend class NSMutableSet;

  Storage _objects;
  NSUInteger _mutations = 0;
};

class ZV_EXPORT NSMutableSet : public NSSet {
 public:
  using NSSet::NSSet;

  static Ref<NSMutableSet> set(std::initializer_list<Ref<NSObject>> objects = {}) {
    return make<NSMutableSet>(NSArray::array(objects));
  }

  void addObject(Ref<NSObject> object);
  void removeObject(const Ref<NSObject>& object);

  Ref<NSObject> copyObject() const override;
};

}  // namespace zv

#pragma once

#include <set>

#include "ZVFoundation/Platform/Values/GuardedIterator.h"

namespace zv {

/// Distinct indexes below `NSNotFound`; adding a larger one raises `NSRangeException`. A walk
/// gives them in ascending order.
class ZV_EXPORT NSIndexSet : public NSObject {
 public:
  using Storage = std::set<NSUInteger>;
  using Iterator = GuardedIterator<Storage::const_iterator>;

  NSIndexSet() = default;
  explicit NSIndexSet(Storage indexes);

  NSUInteger count() const { return _indexes.size(); }
  bool containsIndex(NSUInteger index) const { return _indexes.contains(index); }

  Iterator begin() const { return {_indexes.begin(), _mutations}; }
  Iterator end() const { return {_indexes.end(), _mutations}; }

  bool isEqual(const Ref<NSObject>& other) const override;
  NSUInteger hash() const override;
  Ref<NSString> description() const override;
  Ref<NSObject> mutableCopyObject() const override;

 private:
  friend class NSMutableIndexSet;

  Storage _indexes;
  NSUInteger _mutations = 0;
};

class ZV_EXPORT NSMutableIndexSet : public NSIndexSet {
 public:
  using NSIndexSet::NSIndexSet;

  void addIndex(NSUInteger index);
  void removeIndex(NSUInteger index);

  Ref<NSObject> copyObject() const override;
};

}  // namespace zv

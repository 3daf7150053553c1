#pragma once

#include <atomic>
#include <set>

#include "ZVFoundation/Platform/Formats/NSCoder.h"
#include "ZVFoundation/Platform/Values/GuardedIterator.h"

namespace zv {

class ZVMutableLongLongIndexSet;

using ZVLongLongIndexSetList = std::set<long long>;

/// An ordered set of signed 64-bit indexes. It never holds `kNotFound`: adding that does nothing.
///
/// A step to the next greater index, and adding a new greatest one, take constant time; other
/// look-ups take logarithmic time. Several threads may read a set that none of them changes.
class ZV_EXPORT ZVLongLongIndexSet : public NSObject, public NSCoding {
 public:
  using Iterator = GuardedIterator<ZVLongLongIndexSetList::const_iterator>;

  /// `NSNotFound` in the type of these indexes: what a look-up gives when there is no such index.
  static constexpr long long kNotFound = NSNotFound;

  ZVLongLongIndexSet() = default;
  explicit ZVLongLongIndexSet(ZVLongLongIndexSetList indexes);
  /// Takes entries in any order. One that is cut short raises `NSRangeException`.
  explicit ZVLongLongIndexSet(NSUnarchiver& coder);

  static Ref<ZVLongLongIndexSet> indexSet(std::initializer_list<long long> indexes = {}) {
    return make<ZVLongLongIndexSet>(ZVLongLongIndexSetList(indexes));
  }
  static Ref<ZVLongLongIndexSet> indexSetWithIndex(long long index) { return indexSet({index}); }

  NSUInteger count() const { return _reserved.size(); }
  bool containsIndex(long long index) const { return _reserved.contains(index); }
  long long firstIndex() const { return _reserved.empty() ? kNotFound : *_reserved.begin(); }
  long long lastIndex() const { return _reserved.empty() ? kNotFound : *_reserved.rbegin(); }
  long long indexGreaterThanIndex(long long index) const;
  long long indexLessThanIndex(long long index) const;

  Iterator begin() const { return {_reserved.begin(), _mutations}; }
  Iterator end() const { return {_reserved.end(), _mutations}; }

  /// False for nil.
  bool isEqualToIndexSet(const Ref<ZVLongLongIndexSet>& other) const;
  Ref<NSMutableString> indexesJoinedByString(const Ref<NSString>& separator) const;

  Ref<ZVLongLongIndexSet> copy() const;
  Ref<ZVMutableLongLongIndexSet> mutableCopy() const;

  /// One data object: the indexes in ascending order, each as eight bytes, big-endian.
  void encodeWithCoder(NSArchiver& coder) const override;

  bool isEqual(const Ref<NSObject>& other) const override;
  NSUInteger hash() const override;
  Ref<NSString> description() const override;
  Ref<NSObject> copyObject() const override;
  Ref<NSObject> mutableCopyObject() const override;

 private:
  friend class ZVMutableLongLongIndexSet;

  /// The indexes.
  ZVLongLongIndexSetList _reserved;
  /// Where the last step ended, or the end. Only a hint, so readers may overwrite each other's.
  mutable std::atomic<ZVLongLongIndexSetList::const_iterator> _bookmark{_reserved.cend()};
  NSUInteger _mutations = 0;
};

class ZV_EXPORT ZVMutableLongLongIndexSet : public ZVLongLongIndexSet {
 public:
  using ZVLongLongIndexSet::ZVLongLongIndexSet;

  static Ref<ZVMutableLongLongIndexSet> indexSet(std::initializer_list<long long> indexes = {}) {
    return make<ZVMutableLongLongIndexSet>(ZVLongLongIndexSetList(indexes));
  }
  static Ref<ZVMutableLongLongIndexSet> indexSetWithIndex(long long index) { return indexSet({index}); }

  void addIndex(long long index);
  void removeIndex(long long index);
  /// The other set may be nil, or the receiver itself.
  void addIndexes(const Ref<ZVLongLongIndexSet>& other);
  void removeIndexes(const Ref<ZVLongLongIndexSet>& other);
  void removeAllIndexes();

 private:
  ZVLongLongIndexSetList& edit();
};

}  // namespace zv

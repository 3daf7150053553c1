#include "ZVFoundation/Platform/Values/NSIndexSet.h"

#include "ZVFoundation/Platform/Values/NSString.h"

namespace zv {

NSIndexSet::NSIndexSet(Storage indexes) : _indexes(std::move(indexes)) {
  if (!_indexes.empty()) checkIndex(*_indexes.rbegin(), NSNotFound);
}

bool NSIndexSet::isEqual(const Ref<NSObject>& other) const {
  const auto set = cast<NSIndexSet>(other);
  return set && set->_indexes == _indexes;
}

NSUInteger NSIndexSet::hash() const { return count(); }

Ref<NSString> NSIndexSet::description() const {
  NSMutableString text;
  text.appendString(NSObject::description());
  for (const NSUInteger index : _indexes) text.appendFormat(" %lu", index);
  return text.copy();
}

Ref<NSObject> NSIndexSet::mutableCopyObject() const { return make<NSMutableIndexSet>(_indexes); }

void NSMutableIndexSet::addIndex(NSUInteger index) {
  checkIndex(index, NSNotFound);
  ++_mutations;
  _indexes.insert(_indexes.end(), index);
}

void NSMutableIndexSet::removeIndex(NSUInteger index) {
  ++_mutations;
  _indexes.erase(index);
}

Ref<NSObject> NSMutableIndexSet::copyObject() const { return make<NSIndexSet>(_indexes); }

}  // namespace zv

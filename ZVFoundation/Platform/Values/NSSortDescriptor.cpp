#include "ZVFoundation/Platform/Values/NSSortDescriptor.h"

#include "ZVFoundation/Platform/Values/NSKeyValueCoding.h"

namespace zv {

NSSortDescriptor::NSSortDescriptor(const Ref<NSString>& key, bool ascending, Selector comparison)
    : _key(key ? key->copy() : nullptr), _isAscending(ascending), _comparison(std::move(comparison)) {}

NSComparisonResult NSSortDescriptor::compareObject(const Ref<NSObject>& first,
                                                   const Ref<NSObject>& second) const {
  const auto left = valueOf(_isAscending ? first : second);
  const auto right = valueOf(_isAscending ? second : first);
  if (!left || !right) return compareValues(left != nullptr, right != nullptr);
  return compareValues<NSInteger>(_comparison.sendTo<NSInteger>(left, right), 0);
}

Ref<NSObject> NSSortDescriptor::valueOf(const Ref<NSObject>& object) const {
  return _key ? valueForKey(object, _key) : object;
}

}  // namespace zv

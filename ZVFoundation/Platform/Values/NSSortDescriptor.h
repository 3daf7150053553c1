#pragma once

#include "ZVFoundation/Platform/Objects/Selector.h"
#include "ZVFoundation/Platform/Values/NSString.h"

namespace zv {

/// An order of objects by one of their fields (see `valueForKey`). Immutable.
///
///     auto byName = make<NSSortDescriptor>("name", true, ZV_SELECTOR(NSString, localizedCompare));
class ZV_EXPORT NSSortDescriptor : public NSObject {
 public:
  /// With a nil key, the objects themselves are compared.
  NSSortDescriptor(const Ref<NSString>& key, bool ascending,
                   Selector comparison = ZV_SELECTOR(NSObject, compare));

  /// A missing value counts as smaller than any other.
  NSComparisonResult compareObject(const Ref<NSObject>& first, const Ref<NSObject>& second) const;

 private:
  Ref<NSObject> valueOf(const Ref<NSObject>& object) const;

  Ref<NSString> _key;
  bool _isAscending;
  Selector _comparison;
};

}  // namespace zv

#pragma once

#include "ZVFoundation/Platform/Values/NSValueTransformer.h"

namespace zv {

/// Tells a view whether an index, such as that of the selection, stands for something.
class ZV_EXPORT ZVIndexIsNotNSNotFoundTransformer : public NSValueTransformer {
 public:
  static constexpr bool allowsReverseTransformation() { return false; }

  /// A boolean number: true for a number other than `NSNotFound`, false for anything else.
  Ref<NSObject> transformedValue(const Ref<NSObject>& value) const override;
};

}  // namespace zv

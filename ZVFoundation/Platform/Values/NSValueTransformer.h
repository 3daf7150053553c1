#pragma once

#include "ZVFoundation/Platform/Objects/NSObject.h"

namespace zv {

/// Turns a value of a model into the value that a view is bound to.
class ZV_EXPORT NSValueTransformer : public NSObject {
 public:
  /// The value may be nil.
  virtual Ref<NSObject> transformedValue(const Ref<NSObject>& value) const = 0;
};

}  // namespace zv

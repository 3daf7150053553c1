#pragma once

#include "ZVFoundation/Platform/Scheduling/NSOperation.h"

namespace zv {

/// An operation of the class `Operation` that sends `selector` to `target`.
template <std::derived_from<NSInvocationOperation> Operation = NSInvocationOperation>
Ref<Operation> invocationOperationWithTarget(const Ref<NSObject>& target, const Selector& selector,
                                             const Ref<NSObject>& object = nullptr) {
  return make<Operation>(target, selector, object);
}

}  // namespace zv

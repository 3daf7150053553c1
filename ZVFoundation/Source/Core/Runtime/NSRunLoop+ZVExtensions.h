#pragma once

#include "ZVFoundation/Platform/Scheduling/NSRunLoop.h"

namespace zv {

/// Schedules `selector` on the loop's thread, for when it next runs in one of `modes`; lower orders
/// run first. Target and arguments stay alive until then. A target that would refuse the call
/// raises here.
inline void performSelector(const Ref<NSRunLoop>& self, const Selector& selector, const Ref<NSObject>& target,
                            const Ref<NSObject>& first, const Ref<NSObject>& second, std::uint32_t order,
                            const Ref<NSArray>& modes) {
  self->perform({target, selector, first, second}, order, modes);
}

inline void performSelector(const Ref<NSRunLoop>& self, const Selector& selector, const Ref<NSObject>& target,
                            float floatArgument, std::uint32_t order, const Ref<NSArray>& modes) {
  self->perform({target, selector, floatArgument}, order, modes);
}

}  // namespace zv

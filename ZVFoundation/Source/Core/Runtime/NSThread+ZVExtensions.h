#pragma once

#include "ZVFoundation/Platform/Scheduling/NSThread.h"
#include "ZVFoundation/Platform/Values/NSDictionary.h"

namespace zv {

/// Sends `selector`, with four objects, to `target` on a new thread, which keeps them all alive.
/// `NSNull` arrives as nil. A selector that is null, or that the target would refuse, raises
/// `NSInvalidArgumentException` here, and no thread starts.
ZV_EXPORT void detachNewThreadSelector(const Selector& selector, const Ref<NSObject>& target,
                                       const Ref<NSObject>& first, const Ref<NSObject>& second,
                                       const Ref<NSObject>& third, const Ref<NSObject>& fourth);

/// The entry of such a thread. `info` holds a `ZVSelectorWrapper` under "aSelector", and the objects
/// under "anArgument1" to "anArgument4" with `NSNull` for nil.
ZV_EXPORT void zv_launchThreadMethodWithInfo(const Ref<NSObject>& self, const Ref<NSDictionary>& info);

}  // namespace zv

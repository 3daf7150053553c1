#pragma once

#include "ZVFoundation/Platform/Values/NSSet.h"

namespace zv {

ZV_EXPORT bool isMutable(const Ref<NSSet>& self);

/// An element chosen by `genrand_int32`, whose rules for threads apply; nil for an empty set.
ZV_EXPORT Ref<NSObject> randomObject(const Ref<NSSet>& self);

/// Adds the objects up to the first nil.
ZV_EXPORT void addObjects(const Ref<NSMutableSet>& self, std::initializer_list<Ref<NSObject>> objects);
ZV_EXPORT void removeObjectsInArray(const Ref<NSMutableSet>& self, const Ref<NSArray>& objects);

}  // namespace zv

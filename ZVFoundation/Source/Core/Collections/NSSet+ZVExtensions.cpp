/*
 * Adds a random pick, bulk adding and bulk removal to sets.
 */
#include "ZVFoundation/Source/Core/Collections/NSSet+ZVExtensions.h"
#include "ZVFoundation/Source/Core/Runtime/ZVRandom.h"

namespace zv {

bool isMutable(const Ref<NSSet>& self) { return isKindOfClass<NSMutableSet>(self); }

Ref<NSObject> randomObject(const Ref<NSSet>& self) {
  if (!self || self->count() == 0) return nullptr;
  // A single element costs no draw, which a seeded sequence would notice.
  const NSUInteger index = self->count() == 1 ? 0 : genrand_int32() % self->count();
  // Steps the iterator from the start, so the cost grows with the index. With 5 elements, a draw
  // of 12 gives index 2, the third element in iteration order.
  return *std::next(self->begin(), static_cast<std::ptrdiff_t>(index));
}

void addObjects(const Ref<NSMutableSet>& self, std::initializer_list<Ref<NSObject>> objects) {
  for (const auto& object : objects) {
    // Objects added before the nil stay in the set.
    if (!object) return;
    self->addObject(object);
  }
}

void removeObjectsInArray(const Ref<NSMutableSet>& self, const Ref<NSArray>& objects) {
  for (const auto& object : objects) self->removeObject(object);
}

}  // namespace zv

#include "ZVFoundation/Platform/Values/NSSet.h"

#include "ZVFoundation/Platform/Values/NSString.h"

namespace zv {

NSSet::NSSet(const Ref<NSArray>& objects) : _objects(objects.begin(), objects.end()) {}

Ref<NSArray> NSSet::allObjects() const {
  return make<NSArray>(NSArray::Storage(_objects.begin(), _objects.end()));
}

bool NSSet::isEqual(const Ref<NSObject>& other) const {
  const auto set = cast<NSSet>(other);
  return set && set->count() == count() &&
         std::all_of(_objects.begin(), _objects.end(),
                     [&](const auto& object) { return set->containsObject(object); });
}

NSUInteger NSSet::hash() const { return count(); }

Ref<NSString> NSSet::description() const { return NSString::stringWithFormat("{%@}", allObjects()); }

Ref<NSObject> NSSet::mutableCopyObject() const { return make<NSMutableSet>(allObjects()); }

void NSMutableSet::addObject(Ref<NSObject> object) {
  checkNotNil(object, "element");
  ++_mutations;
  _objects.insert(std::move(object));
}

void NSMutableSet::removeObject(const Ref<NSObject>& object) {
  ++_mutations;
  _objects.extract(object);  // Frees the element only after the table is in order again.
}

Ref<NSObject> NSMutableSet::copyObject() const { return make<NSSet>(allObjects()); }

}  // namespace zv

/*
 * Dictionary counterparts of the array extensions: the equality test goes through the array
 * version, while deep copy and merge start the recursive functions of `nested` at depth zero.
 */
#include "ZVFoundation/Platform/Formats/NSPropertyListSerialization.h"
#include "ZVFoundation/Source/Core/Collections/NSArray+ZVExtensions.h"
#include "ZVFoundation/Source/Core/Collections/NSDictionary+ZVExtensions.h"
#include "ZVFoundation/Source/Core/Collections/Private/NestedCollections.h"

namespace zv {

bool areAllObjectsEqual(const Ref<NSDictionary>& self, const Ref<NSObject>& object) {
  return !self || areAllObjectsEqual(self->allValues(), object);
}

bool isMutable(const Ref<NSDictionary>& self) { return isKindOfClass<NSMutableDictionary>(self); }

Ref<NSMutableDictionary> deepMutableCopy(const Ref<NSDictionary>& self) {
  return nested::deepCopy(*self, {});
}

bool writeToURL(const Ref<NSDictionary>& self, const Ref<NSURL>& url, NSDataWritingOptions options,
                Ref<NSError>* error) {
  const auto data = NSPropertyListSerialization::dataFromPropertyList(self, error);
  // Nil data ends the expression before the write, so `error` keeps what the serialiser reported.
  return data && data->writeToURL(url, options, error);
}

void mergeObjectsFromDictionary(const Ref<NSMutableDictionary>& self, const Ref<NSDictionary>& other) {
  // A nil `other` changes nothing, but `self` is dereferenced and must not be nil.
  if (other) nested::merge(*self, *other, {});
}

}  // namespace zv

#pragma once

#include "ZVFoundation/Platform/Objects/NSError.h"
#include "ZVFoundation/Platform/Values/NSData.h"
#include "ZVFoundation/Platform/Values/NSDictionary.h"

namespace zv {

/// True when every value equals `object`, and for an empty dictionary.
ZV_EXPORT bool areAllObjectsEqual(const Ref<NSDictionary>& self, const Ref<NSObject>& object);
ZV_EXPORT bool isMutable(const Ref<NSDictionary>& self);

/// Copies the values as `deepMutableCopy` of an array does. The keys stay the same objects.
ZV_EXPORT Ref<NSMutableDictionary> deepMutableCopy(const Ref<NSDictionary>& self);

/// Writes an XML property list to a file URL. A dictionary that cannot be serialised gives an error
/// of `NSPropertyListErrorDomain` and leaves the file as it was.
ZV_EXPORT bool writeToURL(const Ref<NSDictionary>& self, const Ref<NSURL>& url, NSDataWritingOptions options,
                          Ref<NSError>* error = nullptr);

/// Sets every entry of `other`. Two dictionaries, or two arrays (see `mergeObjectsFromArray`), under
/// one key are merged into a new one.
ZV_EXPORT void mergeObjectsFromDictionary(const Ref<NSMutableDictionary>& self,
                                          const Ref<NSDictionary>& other);

}  // namespace zv

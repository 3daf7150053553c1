#pragma once

#include "ZVFoundation/Platform/Values/CFDictionary.h"

namespace zv {

extern "C" {

/// Make a `CFDictionary` hold objects: retained, and compared, hashed and described by themselves.
/// Each key or value must be passed as a pointer to `NSObject`, not to a protocol; null is nil.
///
///     auto names = CFDictionaryCreateMutable(&kZVNSObjectDictionaryKeyCallBacks,
///                                            &kZVNSObjectDictionaryValueCallBacks);
///     names->setValue(identifier.get(), name.get());
extern ZV_EXPORT const CFDictionaryKeyCallBacks kZVNSObjectDictionaryKeyCallBacks;
extern ZV_EXPORT const CFDictionaryValueCallBacks kZVNSObjectDictionaryValueCallBacks;

/// Keys that are plain addresses: never retained and never read.
extern ZV_EXPORT const CFDictionaryKeyCallBacks kZVNonOwnedPointerDictionaryKeyCallBacks;

/// \name The functions in the tables
/// When an object raises, the exception is logged and the result is null, false or 0. An object that
/// ends its thread inside one of them, by `pthread_exit` or a cancellation, ends the process, which the
/// log says: the dictionary that called cannot be left half way.
/// @{
ZV_EXPORT const void* ZVNSObjectDictionaryRetain(CFAllocatorRef allocator, const void* object) noexcept;
ZV_EXPORT void ZVNSObjectDictionaryRelease(CFAllocatorRef allocator, const void* object) noexcept;
ZV_EXPORT bool ZVNSObjectDictionaryEqual(const void* object, const void* other) noexcept;
ZV_EXPORT NSUInteger ZVNSObjectDictionaryHash(const void* object) noexcept;
/// Both give the caller one share of the string; see `Ref::adopt`.
ZV_EXPORT NSString* ZVNSObjectDictionaryDescription(const void* object) noexcept;
ZV_EXPORT NSString* ZVPointerCopyDescription(const void* pointer) noexcept;
/// @}
}

}  // namespace zv

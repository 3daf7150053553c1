/*
 * Lets a Core Foundation dictionary hold `NSObject` keys and values, or bare pointers that it does
 * not own. The tables name the functions that the dictionary calls back. Retain and release work
 * as a pair, each release taking back the reference that one retain left behind. Equality, hashing
 * and descriptions run inside `withoutRaising`, since they call methods of the objects and an
 * exception must not pass through the C code that called.
 */
#include "ZVFoundation/Source/Core/Collections/ZVDictionaryCallBacks.h"

#include "ZVFoundation/Platform/Objects/NSLog.h"
#include "ZVFoundation/Platform/Objects/Private/CurrentException.h"
#include "ZVFoundation/Platform/Values/NSString.h"

namespace zv {
namespace {

// The pointer must have been stored as an `NSObject*`, because a cast from `void*` cannot adjust
// the address of a derived class.
NSObject* asObject(const void* pointer) { return static_cast<NSObject*>(const_cast<void*>(pointer)); }

// Gives up the reference without releasing it, so the receiver of the pointer has to release the
// string.
NSString* handOver(Ref<NSString> string) { return static_cast<NSString*>(string.leak()); }

// After an exception the result is the zero value of the body's type: false for equality, 0 for a
// hash, nil for a description.
template <class Body>
std::invoke_result_t<Body> withoutRaising(Body body) noexcept {
  return handlingExceptionsInside("a dictionary callback", body, [] {
    NSLog("An exception was raised in a dictionary callback: %@", describeCurrentException());
    return std::invoke_result_t<Body>();
  });
}

}  // namespace

const CFDictionaryKeyCallBacks kZVNSObjectDictionaryKeyCallBacks = {
    .version = 0,
    .retain = ZVNSObjectDictionaryRetain,
    .release = ZVNSObjectDictionaryRelease,
    .copyDescription = ZVNSObjectDictionaryDescription,
    .equal = ZVNSObjectDictionaryEqual,
    .hash = ZVNSObjectDictionaryHash,
};

const CFDictionaryValueCallBacks kZVNSObjectDictionaryValueCallBacks = {
    .version = 0,
    .retain = ZVNSObjectDictionaryRetain,
    .release = ZVNSObjectDictionaryRelease,
    .copyDescription = ZVNSObjectDictionaryDescription,
    .equal = ZVNSObjectDictionaryEqual,
};

// Without these callbacks Core Foundation compares and hashes the pointer values and retains
// nothing, so whoever owns the target must keep it alive while it is used through the dictionary.
const CFDictionaryKeyCallBacks kZVNonOwnedPointerDictionaryKeyCallBacks = {
    .version = 0,
    .retain = nullptr,
    .release = nullptr,
    .copyDescription = ZVPointerCopyDescription,
    .equal = nullptr,
    .hash = nullptr,
};

const void* ZVNSObjectDictionaryRetain(CFAllocatorRef, const void* object) noexcept {
  // The temporary `Ref` adds a reference and `leak` keeps it from being dropped, so the count
  // stays one higher.
  return static_cast<NSObject*>(Ref<NSObject>(asObject(object)).leak());
}

void ZVNSObjectDictionaryRelease(CFAllocatorRef, const void* object) noexcept {
  // The adopted reference is dropped when the temporary ends with this statement.
  Ref<NSObject>::adopt(asObject(object));
}

bool ZVNSObjectDictionaryEqual(const void* object, const void* other) noexcept {
  // A null `object` equals nothing, not even another null.
  return withoutRaising([&] { return object && asObject(object)->isEqual(asObject(other)); });
}

NSUInteger ZVNSObjectDictionaryHash(const void* object) noexcept {
  return withoutRaising([&] { return object ? asObject(object)->hash() : 0; });
}

NSString* ZVNSObjectDictionaryDescription(const void* object) noexcept {
  return withoutRaising([&] { return object ? handOver(asObject(object)->description()) : nullptr; });
}

NSString* ZVPointerCopyDescription(const void* pointer) noexcept {
  return withoutRaising([&] { return handOver(NSString::stringWithFormat("(void *)%p", pointer)); });
}

}  // namespace zv

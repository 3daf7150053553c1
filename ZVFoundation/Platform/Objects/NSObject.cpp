/*
 * Gives objects defaults built on identity: equality and hash rest on the address, order follows
 * `isEqual`, and a copy is the receiver itself, until a class overrides them.
 */
#include "ZVFoundation/Platform/Objects/NSObject.h"

#include <cxxabi.h>

#include <cstdlib>
#include <functional>

#include "ZVFoundation/Platform/Objects/CHandle.h"
#include "ZVFoundation/Platform/Values/NSString.h"

namespace zv {

bool NSObject::isEqual(const Ref<NSObject>& other) const { return other.get() == this; }

NSUInteger NSObject::hash() const { return std::hash<const NSObject*>{}(this); }

NSComparisonResult NSObject::compare(const Ref<NSObject>& other) const {
  // Not an order to sort by: two unequal objects each come out descending against the other.
  return isEqual(other) ? NSOrderedSame : NSOrderedDescending;
}

Ref<NSString> NSObject::description() const {
  return NSString::stringWithFormat("<%@: %p>", className(), static_cast<const void*>(this));
}

Ref<NSObject> NSObject::copyObject() const { return this; }

Ref<NSObject> NSObject::mutableCopyObject() const { return copyObject(); }

Ref<NSString> NSObject::className() const { return nameOfClass(typeid(*this)); }

std::string nameOfClass(const std::type_info& type) {
  // The demangler allocates its result with malloc, hence `std::free`; when it fails, the raw name
  // stands in.
  const CHandle<char, std::free> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, nullptr));
  std::string_view name = demangled ? demangled.get() : type.name();
  // `zv::` must go first: `zv::(anonymous namespace)::Foo` then loses both and ends as `Foo`.
  for (const std::string_view scope : {"zv::", "(anonymous namespace)::"}) {
    if (name.starts_with(scope)) name.remove_prefix(scope.size());
  }
  return std::string(name);
}

}  // namespace zv

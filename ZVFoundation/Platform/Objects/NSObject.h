#pragma once

#include <string>
#include <typeinfo>

#include "ZVFoundation/Platform/Objects/Ref.h"
#include "ZVFoundation/Platform/Objects/Types.h"

namespace zv {

/// The root of the hierarchy.
///
/// An immutable object may be read from any number of threads. A mutable one serves one thread at
/// a time unless its class says otherwise. A protocol is an abstract class that stands beside the
/// hierarchy: `class Controller : public NSObject, public ZVURLUploadDelegate`.
class ZV_EXPORT NSObject : public RefCounted {
 public:
  NSObject() = default;

  /// Identity, unless a class compares by value. Equal objects have equal hashes.
  virtual bool isEqual(const Ref<NSObject>& other) const;
  virtual NSUInteger hash() const;

  /// Same when `isEqual`, otherwise descending, unless a class has an order of its own.
  virtual NSComparisonResult compare(const Ref<NSObject>& other) const;

  /// The class name and the address, unless a class has more to say.
  virtual Ref<NSString> description() const;

  /// A copy that later changes to the receiver do not reach; the receiver itself when it cannot
  /// change or cannot be copied. Classes offer the same with its exact type as `copy`.
  virtual Ref<NSObject> copyObject() const;

  /// A copy of the mutable kind, or `copyObject` where there is no such kind.
  virtual Ref<NSObject> mutableCopyObject() const;

  Ref<NSString> className() const;
};

/// The name of a class as it is written, without the library's namespace.
ZV_EXPORT std::string nameOfClass(const std::type_info& type);

/// `isEqual` for handles that may be nil. Nil equals only nil.
inline bool equalObjects(const Ref<NSObject>& left, const Ref<NSObject>& right) {
  return left == right || (left && right && left->isEqual(right));
}

/// Lets the standard unordered containers key by the value of an object.
struct ObjectHash {
  std::size_t operator()(const Ref<NSObject>& object) const { return object ? object->hash() : 0; }
};

struct ObjectEqual {
  bool operator()(const Ref<NSObject>& left, const Ref<NSObject>& right) const {
    return equalObjects(left, right);
  }
};

}  // namespace zv

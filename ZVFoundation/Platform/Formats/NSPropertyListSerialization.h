#pragma once

#include "ZVFoundation/Platform/Objects/NSError.h"
#include "ZVFoundation/Platform/Values/NSData.h"

namespace zv {

/// The domain of the errors of reading and writing property lists; the code is 0.
inline constexpr const char* NSPropertyListErrorDomain = "NSPropertyListSerialization";

enum NSPropertyListMutabilityOptions { NSPropertyListImmutable = 0, NSPropertyListMutableContainers = 1 };

/// Property lists: trees of strings, data, dates, numbers, arrays and dictionaries with string keys.
class ZV_EXPORT NSPropertyListSerialization {
 public:
  NSPropertyListSerialization() = delete;

  /// The XML form; dates keep whole seconds. Nil, with an error, for a tree that holds any other
  /// object, holds itself, or holds text that XML cannot carry.
  static Ref<NSData> dataFromPropertyList(const Ref<NSObject>& list, Ref<NSError>* error = nullptr);

  /// Reads the XML or the binary form. Safe on hostile bytes: whatever is nil, truncated, malformed,
  /// cyclic or nested without end gives nil and an error.
  static Ref<NSObject> propertyListFromData(
      const Ref<NSData>& data, NSPropertyListMutabilityOptions mutability = NSPropertyListImmutable,
      Ref<NSError>* error = nullptr);
};

/// Nil when the file cannot be read or holds no dictionary.
ZV_EXPORT Ref<NSDictionary> dictionaryWithContentsOfFile(const Ref<NSString>& path);

/// Writes the XML form. A dictionary that cannot be serialised leaves the file as it was.
ZV_EXPORT bool writeToFile(const Ref<NSDictionary>& dictionary, const Ref<NSString>& path, bool atomically);

}  // namespace zv

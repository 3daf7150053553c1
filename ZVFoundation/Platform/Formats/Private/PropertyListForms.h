#pragma once

#include <stdexcept>

#include "ZVFoundation/Platform/Formats/NSPropertyListSerialization.h"

namespace zv {

/// Containers nest this deep at most, in reading and in writing.
inline constexpr int kMaxPropertyListDepth = 256;

/// How the readers and the writer give up; `NSPropertyListSerialization` turns it into an error.
struct PropertyListFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

Ref<NSData> writeXMLPropertyList(const Ref<NSObject>& list);
Ref<NSObject> readXMLPropertyList(const Ref<NSData>& data, NSPropertyListMutabilityOptions mutability);

bool isBinaryPropertyList(const NSData& data);
Ref<NSObject> readBinaryPropertyList(const NSData& data, NSPropertyListMutabilityOptions mutability);

/// A container that a reader has filled, in the kind that its caller asked for.
inline Ref<NSObject> finishContainer(const Ref<NSObject>& filled,
                                     NSPropertyListMutabilityOptions mutability) {
  return mutability == NSPropertyListImmutable ? filled->copyObject() : filled;
}

}  // namespace zv

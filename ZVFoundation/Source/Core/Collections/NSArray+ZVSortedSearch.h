#pragma once

#include "ZVFoundation/Platform/Objects/Selector.h"
#include "ZVFoundation/Platform/Values/NSArray.h"

/// \file
/// Binary searches in an array that is in ascending order under the comparison given; the order is
/// not verified. Each comparison has an element first and the searched object second. Exactly -1
/// means that the element sorts before the object, exactly 1 after it, and all else the same.

namespace zv {

using ZVComparisonFunction = NSInteger (*)(const Ref<NSObject>& element, const Ref<NSObject>& object,
                                           void* context);

/// The protocol of elements whose order depends on an object of the caller's, such as a list of fields.
class ZV_EXPORT ZVComparingByProperties {
 public:
  virtual NSInteger compareWithProperties(const Ref<NSObject>& other,
                                          const Ref<NSObject>& properties) const = 0;

 protected:
  ~ZVComparingByProperties() = default;
};

/// \name Insertion points
/// The index at which `object` keeps the order, in front of every element that compares the same.
/// @{
ZV_EXPORT NSUInteger fastFindInsertIndexForObject(const Ref<NSArray>& self, const Ref<NSObject>& object,
                                                  const Selector& comparisonSelector);
ZV_EXPORT NSUInteger fastFindInsertIndexForObject(const Ref<NSArray>& self, const Ref<NSObject>& object,
                                                  ZVComparisonFunction cComparisonFunction,
                                                  void* context = nullptr);
/// The first `NSSortDescriptor` that tells two objects apart decides. Giving none fails an assertion.
ZV_EXPORT NSUInteger fastFindInsertIndexForObject(const Ref<NSArray>& self, const Ref<NSObject>& object,
                                                  const Ref<NSArray>& sortDescriptors);
/// The elements must follow `ZVComparingByProperties`.
ZV_EXPORT NSUInteger fastFindInsertIndexForObjectWithProperties(const Ref<NSArray>& self,
                                                                const Ref<NSObject>& object,
                                                                const Ref<NSObject>& properties);
/// @}

/// \name Exact matches
/// The index of an element that compares the same (not always the first), or `NSNotFound`.
/// @{
ZV_EXPORT NSUInteger fastIndexOfObject(const Ref<NSArray>& self, const Ref<NSObject>& object,
                                       const Selector& comparisonSelector);
ZV_EXPORT NSUInteger fastIndexOfObject(const Ref<NSArray>& self, const Ref<NSObject>& object,
                                       ZVComparisonFunction cComparisonFunction, void* context = nullptr);
ZV_EXPORT NSUInteger fastIndexOfObjectWithProperties(const Ref<NSArray>& self, const Ref<NSObject>& object,
                                                     const Ref<NSObject>& properties);
/// @}

}  // namespace zv

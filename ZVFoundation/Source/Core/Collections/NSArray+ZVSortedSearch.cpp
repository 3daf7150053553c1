/*
 * Binary searches over a sorted array, built from two loops and four ways to compare. Each public
 * function wraps its object and its comparison in a lambda that takes one element and gives that
 * element's order relative to the object, then hands the lambda to `findInsertIndex` or
 * `findMatch`. The lambdas keep references to the caller's arguments, so they must not outlive the
 * call that made them. Both loops read elements through `elementAt`, because a comparison runs the
 * caller's code between two reads.
 */
#include "ZVFoundation/Platform/Objects/Immortal.h"
#include "ZVFoundation/Platform/Values/NSSortDescriptor.h"
#include "ZVFoundation/Source/Core/Collections/NSArray+ZVSortedSearch.h"
#include "ZVFoundation/Source/Core/Runtime/NSObject+ZVExtensions.h"

namespace zv {
namespace {

/// Spares the count of a `Ref`, but checks the index: a comparison may have shortened the array.
const Ref<NSObject>& elementAt(const NSArray& array, NSUInteger index) {
  if (index >= array.count()) checkIndex(index, array.count());
  return array.objects()[index];
}

// Elements before `low` sort before the object, and those from `high` on do not; the loop ends
// when the two meet. For 20 in [10, 20, 20, 30] the probes are index 2 (`high` = 2), index 1
// (`high` = 1) and index 0 (`low` = 1), so the result is 1. An empty array gives 0.
NSUInteger findInsertIndex(const NSArray& array, const auto& orderOf) {
  NSUInteger low = 0;
  NSUInteger high = array.count();
  while (low < high) {
    const NSUInteger middle = (low + high) / 2;
    if (orderOf(elementAt(array, middle)) == NSOrderedAscending) {
      low = middle + 1;
    } else {
      // An equal element stays a candidate, which is what moves the result in front of a run of
      // equals.
      high = middle;
    }
  }
  return high;
}

// Returns at the first probe that compares the same, so the index within a run of equals depends
// on where the halving lands: [20, 20, 20] gives 1.
NSUInteger findMatch(const NSArray& array, const auto& orderOf) {
  NSUInteger low = 0;
  NSUInteger end = array.count();
  while (low < end) {
    // The lower middle of the range from `low` up to but without `end`. `end` is at least 1 inside
    // the loop, so the unsigned subtraction cannot wrap.
    const NSUInteger middle = (low + end - 1) / 2;
    const NSInteger order = orderOf(elementAt(array, middle));
    if (order == NSOrderedAscending) {
      low = middle + 1;
    } else if (order == NSOrderedDescending) {
      end = middle;
    } else {
      return middle;
    }
  }
  return NSNotFound;
}

// The element receives the selector and the object is its argument; swapping them would reverse
// the order.
auto bySelector(const Ref<NSObject>& object, const Selector& selector) {
  return [&](const Ref<NSObject>& element) { return performSelectorAndReturnInt(element, selector, object); };
}

// The function is checked while the lambda is made, before any element is read, so the check
// covers an empty array too.
auto byFunction(const Ref<NSObject>& object, ZVComparisonFunction function, void* context) {
  NSParameterAssert(function, "cComparisonFunction");
  return [&object, function, context](const Ref<NSObject>& element) {
    return function(element, object, context);
  };
}

auto byProperties(const Ref<NSObject>& object, const Ref<NSObject>& properties) {
  // Built on the first call and shared by later ones.
  static Immortal<Selector> comparison(ZV_SELECTOR(ZVComparingByProperties, compareWithProperties));
  return [&](const Ref<NSObject>& element) {
    return comparison->sendTo<NSInteger>(element, object, properties);
  };
}

auto byDescriptors(const Ref<NSObject>& object, const Ref<NSArray>& sortDescriptors) {
  NSParameterAssert(sortDescriptors && sortDescriptors->count() > 0,
                    "sortDescriptors && [sortDescriptors count]");
  return [&](const Ref<NSObject>& element) {
    for (const auto& descriptor : sortDescriptors) {
      const auto order = cast<NSSortDescriptor>(descriptor)->compareObject(element, object);
      if (order != NSOrderedSame) return order;
    }
    // All descriptors tied, so this element counts as a match and an insertion goes in front of
    // it.
    return NSOrderedSame;
  };
}

}  // namespace

NSUInteger fastFindInsertIndexForObject(const Ref<NSArray>& self, const Ref<NSObject>& object,
                                        const Selector& comparisonSelector) {
  return findInsertIndex(*self, bySelector(object, comparisonSelector));
}

NSUInteger fastFindInsertIndexForObject(const Ref<NSArray>& self, const Ref<NSObject>& object,
                                        ZVComparisonFunction cComparisonFunction, void* context) {
  return findInsertIndex(*self, byFunction(object, cComparisonFunction, context));
}

NSUInteger fastFindInsertIndexForObject(const Ref<NSArray>& self, const Ref<NSObject>& object,
                                        const Ref<NSArray>& sortDescriptors) {
  return findInsertIndex(*self, byDescriptors(object, sortDescriptors));
}

NSUInteger fastFindInsertIndexForObjectWithProperties(const Ref<NSArray>& self, const Ref<NSObject>& object,
                                                      const Ref<NSObject>& properties) {
  return findInsertIndex(*self, byProperties(object, properties));
}

NSUInteger fastIndexOfObject(const Ref<NSArray>& self, const Ref<NSObject>& object,
                             const Selector& comparisonSelector) {
  return findMatch(*self, bySelector(object, comparisonSelector));
}

NSUInteger fastIndexOfObject(const Ref<NSArray>& self, const Ref<NSObject>& object,
                             ZVComparisonFunction cComparisonFunction, void* context) {
  return findMatch(*self, byFunction(object, cComparisonFunction, context));
}

NSUInteger fastIndexOfObjectWithProperties(const Ref<NSArray>& self, const Ref<NSObject>& object,
                                           const Ref<NSObject>& properties) {
  return findMatch(*self, byProperties(object, properties));
}

}  // namespace zv

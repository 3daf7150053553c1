#pragma once

#include "ZVFoundation/Platform/Values/NSDictionary.h"

/// The operations that descend through arrays and dictionaries alike.
namespace zv::nested {

/// How many collections enclose the one at hand.
class Depth {
 public:
  /// Raises `NSInvalidArgumentException` long before the stack could run out.
  Depth deeper() const;

 private:
  int _levels = 0;
};

Ref<NSMutableArray> deepCopy(const NSArray& array, Depth depth);
Ref<NSMutableDictionary> deepCopy(const NSDictionary& dictionary, Depth depth);

void merge(NSMutableArray& mine, const NSArray& theirs, Depth depth);
void merge(NSMutableDictionary& mine, const NSDictionary& theirs, Depth depth);

}  // namespace zv::nested

/*
 * Builds mutable arrays of boxed numbers or one-letter strings from short C++ values.
 */
#pragma once

#include "ZVFoundation/Platform/Values/NSArray.h"
#include "ZVFoundation/Platform/Values/NSNumber.h"
#include "ZVFoundation/Platform/Values/NSString.h"

namespace zv::test {

inline Ref<NSMutableArray> numbers(const std::vector<NSInteger>& values) {
  auto array = NSMutableArray::array();
  for (const NSInteger value : values) array->addObject(NSNumber::numberWithInteger(value));
  return array;
}

/// An array of one string for each letter.
inline Ref<NSMutableArray> letters(std::string_view text) {
  auto array = NSMutableArray::array();
  // The loop goes by char, so "ab" gives "a" and "b", while a multi-byte UTF-8 character would be
  // cut into pieces.
  for (const char letter : text) array->addObject(std::string(1, letter));
  return array;
}

}  // namespace zv::test

#pragma once

#include <gtest/gtest.h>

#include <ostream>

#include "Tests/Support/Doubles.h"
#include "Tests/Support/Environment.h"
#include "ZVFoundation/Platform/Objects/NSException.h"
#include "ZVFoundation/Platform/Values/NSString.h"

namespace zv {

/// Lets a failed expectation show an object's description.
template <class T>
void PrintTo(const Ref<T>& object, std::ostream* stream) {
  *stream << NSString::stringWithFormat("%@", object)->UTF8String();
}

inline void PrintTo(const NSRange& range, std::ostream* stream) {
  *stream << '{' << range.location << ", " << range.length << '}';
}

namespace test {

/// What `body` raises, as "name: reason"; empty when it raises nothing.
template <class Body>
std::string raisedBy(Body body) {
  try {
    body();
  } catch (const NSException& exception) {
    return NSString::stringWithFormat("%@: %@", exception.name(), exception.reason())->UTF8String();
  }
  return {};
}

inline ::testing::AssertionResult areEqualObjects(const char* leftText, const char* rightText,
                                                  const Ref<NSObject>& left, const Ref<NSObject>& right) {
  if (equalObjects(left, right)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << NSString::stringWithFormat("%s is %@\nbut %s is %@", leftText, left, rightText, right)
                ->UTF8String();
}

}  // namespace test

/// Compares by `isEqual`. (`EXPECT_EQ` compares two handles by identity, a handle and text by value.)
#define EXPECT_EQUAL_OBJECTS(left, right) EXPECT_PRED_FORMAT2(::zv::test::areEqualObjects, left, right)

/// Expects `statement` to raise an exception of this name.
#define EXPECT_RAISES(statement, name)                                                      \
  EXPECT_PRED2([](const std::string& raised,                                                \
                  const std::string& wanted) { return raised.starts_with(wanted + ": "); }, \
               ::zv::test::raisedBy([&] { statement; }), name)

}  // namespace zv

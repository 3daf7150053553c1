/*
 * Checks small helpers on a stack, byte data, sets and affine transforms, with new objects in each
 * test.
 */
#include <random>

#include "Tests/Support/Testing.h"
#include "ZVFoundation/Source/Core/Collections/NSAffineTransform+ZVExtensions.h"
#include "ZVFoundation/Source/Core/Collections/NSData+ZVExtensions.h"
#include "ZVFoundation/Source/Core/Collections/NSSet+ZVExtensions.h"
#include "ZVFoundation/Source/Core/Collections/ZVStack.h"
#include "ZVFoundation/Source/Core/Runtime/ZVRandom.h"

namespace zv {
namespace {

TEST(ZVStack, IsLastInFirstOutAndRefusesNil) {
  ZVStack stack;
  stack.push("a");
  // This is the live array, so an object added to it becomes the top of the stack.
  stack.items()->addObject("b");
  EXPECT_EQ(test::raisedBy([&] { stack.push(nullptr); }),
            "NSInternalInconsistencyException: Attempt to push nil item on ZVStack");
  EXPECT_TRUE(stack.description()->UTF8String().ends_with(">: 2 items, topItem is b"));
  EXPECT_EQ(stack.pop(), "b");
  EXPECT_EQ(stack.pop(), "a");
  EXPECT_FALSE(stack.pop());
  EXPECT_TRUE(stack.isEmpty());
}

TEST(DataExtensions, EditBytesAndLeaveTheDataAloneOnABadRange) {
  const auto original = NSData::dataWithBytes("\x0A\x01\x02\xFF");
  const Ref<NSMutableData> data = dataByAppendingBytes(original, "\x07\x08", 2);
  appendByte(data, 0);
  // Bytes 1 and 2 of 0A 01 02 FF 07 08 00 go, leaving 0A FF 07 08 00; the failing call after it
  // must change nothing.
  deleteBytesInRange(data, {1, 2});
  EXPECT_RAISES(deleteBytesInRange(data, {NSNotFound, 0}), NSRangeException);
  EXPECT_RAISES(byteAtIndex(original, 4), NSRangeException);
  EXPECT_EQ(byteAtIndex(original, 3), 0xFF);
  EXPECT_EQ(hexString(data), "0AFF070800");
  EXPECT_EQ(hexString(make<NSData>()), "");
  EXPECT_TRUE(isMutable(data) && !isMutable(original));
}

TEST(SetExtensions, TheRandomElementFollowsTheGenerator) {
  const auto set = NSMutableSet::set();
  init_genrand(1);
  EXPECT_FALSE(randomObject(set));
  // The list ends at the nullptr, so "never" stays out.
  addObjects(set, {"a", "x", nullptr, "never"});
  removeObjectsInArray(set, NSArray::array({"absent", "x"}));
  EXPECT_EQ(randomObject(set), "a");

  addObjects(set, {"b", "c"});
  // The seed matches init_genrand(1), and the sequences must agree from the first number, so the
  // two earlier picks, from an empty and a one-member set, may draw nothing.
  std::mt19937 standard(1);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(randomObject(set), set->allObjects()->objectAtIndex(standard() % 3));
}

TEST(TransformExtensions, TranslateTheOriginButNotTheSize) {
  const auto transform = make<NSAffineTransform>(NSAffineTransformStruct{2, 1, 0, 2, 10, 20});
  // The origin becomes (2*1 + 0*1 + 10, 1*1 + 2*1 + 20) = (12, 23), and the size, without the
  // offset, (2*3 + 0*4, 1*3 + 2*4) = (6, 11).
  EXPECT_EQ(translateRect(transform, {{1, 1}, {3, 4}}), (NSRect{{12, 23}, {6, 11}}));
  EXPECT_EQ(CGAffineTransformValue(transform), (CGAffineTransform{2, 1, 0, 2, 10, 20}));
}

}  // namespace
}  // namespace zv

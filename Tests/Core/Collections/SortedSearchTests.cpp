/*
 * Holds the binary searches over sorted arrays to the answers of std::ranges::lower_bound and
 * binary_search. A random comparison sends the same data through a function, a selector, sort
 * descriptors and a properties object, which must agree. Fixed cases then settle which of several
 * equal elements is met, how later descriptors decide, and what raises.
 */
#include <random>

#include "Tests/Core/Collections/Literals.h"
#include "Tests/Support/Testing.h"
#include "ZVFoundation/Platform/Values/NSDictionary.h"
#include "ZVFoundation/Platform/Values/NSSortDescriptor.h"
#include "ZVFoundation/Source/Core/Collections/NSArray+ZVSortedSearch.h"

namespace zv {
namespace {

using test::numbers;

Ref<NSNumber> number(NSInteger value) { return NSNumber::numberWithInteger(value); }

// The array's element comes first and the wanted object second, so an ascending answer sends the
// search to the right of the element.
NSInteger byValue(const Ref<NSObject>& element, const Ref<NSObject>& object, void*) {
  return element->compare(object);
}

/// A number whose order is ascending or descending by the sign that it is given as properties.
struct Signed : NSNumber, ZVComparingByProperties {
  using NSNumber::NSNumber;
  NSInteger compareWithProperties(const Ref<NSObject>& other, const Ref<NSObject>& sign) const override {
    return compare(other) * cast<NSNumber>(sign)->integerValue();
  }
};

TEST(SortedSearch, EveryFormAgreesWithLowerBound) {
  const Selector compare = ZV_SELECTOR(NSObject, compare);
  const auto descriptors = NSArray::array({make<NSSortDescriptor>(nullptr, true)});
  std::mt19937 random(1);
  for (std::size_t count = 0; count < 40; ++count) {
    std::vector<NSInteger> values(count);
    // Values run from 0 to 29, so the longer arrays are rich in duplicates, and the wanted -1 and
    // 30 below fall before the first and after the last element.
    for (auto& value : values) value = static_cast<NSInteger>(random() % 30);
    std::ranges::sort(values);
    const auto array = NSMutableArray::array();
    for (const NSInteger value : values) array->addObject(make<Signed>(value));

    for (NSInteger wanted = -1; wanted <= 30; ++wanted) {
      const auto object = number(wanted);
      const NSUInteger bound = std::ranges::lower_bound(values, wanted) - values.begin();
      ASSERT_EQ(fastFindInsertIndexForObject(array, object, byValue), bound);
      ASSERT_EQ(fastFindInsertIndexForObject(array, object, compare), bound);
      ASSERT_EQ(fastFindInsertIndexForObject(array, object, descriptors), bound);
      ASSERT_EQ(fastFindInsertIndexForObjectWithProperties(array, object, number(1)), bound);

      const NSUInteger match = fastIndexOfObject(array, object, byValue);
      ASSERT_EQ(match != NSNotFound, std::ranges::binary_search(values, wanted));
      // Among equal elements the model doesn't fix the index, so just the value there is checked;
      // the other forms must then land on the same index.
      ASSERT_TRUE(match == NSNotFound || values.at(match) == wanted);
      ASSERT_EQ(fastIndexOfObject(array, object, compare), match);
      ASSERT_EQ(fastIndexOfObjectWithProperties(array, object, number(1)), match);
    }
  }
}

TEST(SortedSearch, OnlyMinusOneAndOneOrderAndTheMatchIsTheFirstThatHalvingMeets) {
  const auto answer = [](const Ref<NSObject>&, const Ref<NSObject>&, void* context) {
    return *static_cast<NSInteger*>(context);
  };
  // None of these answers is -1 or 1, so they count as equal. The insertion index is the front of
  // the run, while the match is the first middle: (0 + 2) / 2 = 1 for three elements and (0 + 3) /
  // 2 = 1 for four.
  for (NSInteger order : {0, 5, -2}) {
    EXPECT_EQ(fastFindInsertIndexForObject(numbers({2, 2, 2}), nullptr, answer, &order), 0u);
    EXPECT_EQ(fastIndexOfObject(numbers({2, 2, 2}), nullptr, answer, &order), 1u);
    EXPECT_EQ(fastIndexOfObject(numbers({2, 2, 2, 2}), nullptr, answer, &order), 1u);
  }
}

TEST(SortedSearch, LaterDescriptorsBreakTies) {
  const auto record = [](NSInteger day, const char* title) {
    return NSDictionary::dictionary({{"day", number(day)}, {"title", title}});
  };
  const auto records = NSArray::array({record(1, "c"), record(1, "b"), record(1, "a"), record(2, "z")});
  const auto order =
      NSArray::array({make<NSSortDescriptor>("day", true), make<NSSortDescriptor>("title", false)});

  EXPECT_EQ(fastFindInsertIndexForObject(records, record(0, "a"), order), 0u);
  // Day 1 ties with three records, and descending titles put "b" after "c", hence 1.
  EXPECT_EQ(fastFindInsertIndexForObject(records, record(1, "b"), order), 1u);
  EXPECT_EQ(fastFindInsertIndexForObject(records, record(1, ""), order), 3u);
}

TEST(SortedSearch, MisuseRaises) {
  const auto array = numbers({1, 2, 3});
  for (const auto& none : {Ref<NSArray>(), NSArray::array()}) {
    EXPECT_EQ(test::raisedBy([&] { fastFindInsertIndexForObject(NSArray::array(), number(1), none); }),
              "NSInternalInconsistencyException: Invalid parameter not satisfying: sortDescriptors && "
              "[sortDescriptors count]");
  }
  EXPECT_RAISES(fastIndexOfObjectWithProperties(array, number(1), nullptr), NSInvalidArgumentException);

  // Empties the array under the search. Answering ascending sends the search on from index 1 to
  // index 2, which no longer exists, and that must raise.
  const auto emptying = [](const Ref<NSObject>&, const Ref<NSObject>&, void* context) -> NSInteger {
    static_cast<NSMutableArray*>(context)->removeAllObjects();
    return NSOrderedAscending;
  };
  EXPECT_RAISES(fastIndexOfObject(array, number(1), emptying, array.get()), NSRangeException);
}

}  // namespace
}  // namespace zv

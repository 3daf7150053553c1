/*
 * Checks the additions to NSIndexSet and the separate set of signed 64-bit indexes. The first
 * tests cover the text form, lists and subtraction. The second set is compared with a std::set
 * over random operations, then tried with its limits, copies, two threads, archives and a million
 * entries. Archives are also patched by hand, to see how reading deals with entries that writing
 * would not produce.
 */
#include <climits>
#include <random>
#include <thread>

#include "Tests/Core/Collections/Literals.h"
#include "Tests/Support/Testing.h"
#include "ZVFoundation/Source/Core/Collections/NSIndexSet+ZVExtensions.h"
#include "ZVFoundation/Source/Core/Collections/ZVLongLongIndexSet.h"

namespace zv {
namespace {

using namespace std::string_literals;

constexpr long long kNotFound = ZVLongLongIndexSet::kNotFound;

TEST(IndexSetExtensions, TheStringFormIsReadLenientlyAndWrittenInOrder) {
  // Text is read first and written second. A part that is empty or no number counts as 0, so
  // "1||2" gives 0, 1 and 2; order and duplicates are put right. The last number is one below
  // NSNotFound and so the largest index there is.
  const std::pair<const char*, const char*> forms[] = {{"", ""},
                                                       {"7", "7"},
                                                       {"1|5|9", "1|5|9"},
                                                       {"10|9|10", "9|10"},
                                                       {"1||2", "0|1|2"},
                                                       {"x| 3", "0|3"},
                                                       {"9223372036854775806", "9223372036854775806"}};
  for (const auto& [read, written] : forms) EXPECT_EQ(stringValue(initWithStringValue(read)), written);
  EXPECT_RAISES(initWithStringValue("-1"), NSRangeException);
}

TEST(IndexSetExtensions, ListsGiveTheirIndexes) {
  // NSNotFound ends the list, so 8 is not taken, and the repeated 3 counts once.
  EXPECT_EQUAL_OBJECTS(allIndexes(initWithIndexes({3, 1, 3, NSNotFound, 8})), test::numbers({1, 3}));
  const auto mixed = test::numbers({4, 1});
  // A string among the numbers is passed over, even if it reads as one.
  mixed->addObject("2");
  EXPECT_EQ(stringValue(indexSetWithArray(mixed)), "1|4");
}

TEST(IndexSetExtensions, SubtractsAnotherSetOrItself) {
  const auto set = initWithIndexes<NSMutableIndexSet>({1, 2, 3, 10});
  minusSet(set, initWithIndexes({2, 10, 11}));
  EXPECT_EQ(stringValue(set), "1|3");
  // The set is its own argument here, so it shrinks while it is being subtracted.
  minusSet(set, set);
  EXPECT_EQ(set->count(), 0u);
}

TEST(LongLongIndexSet, AgreesWithAPlainListOverRandomOperations) {
  // The fixed seed gives the same steps in each run, so a failure can be repeated.
  std::mt19937 random(2);
  const auto set = ZVMutableLongLongIndexSet::indexSet();
  std::set<long long> model;
  long long index = 0;
  for (int step = 0; step < 20'000; ++step) {
    // Half of the steps go on from the last answer, which is where the bookmark stands.
    if (index == kNotFound || random() % 2) index = static_cast<long long>(random() % 24) - 12;
    // One step in four adds, one removes and the other two only ask. The drawn indexes run from
    // -12 to 11, few enough for adding twice and removing again to happen often.
    if (const auto operation = random() % 4; operation == 0) {
      set->addIndex(index);
      model.insert(index);
    } else if (operation == 1) {
      set->removeIndex(index);
      model.erase(index);
    }
    // Searching the sorted model from its end finds the greatest smaller index first.
    const auto less = std::find_if(model.rbegin(), model.rend(), [&](auto each) { return each < index; });
    const auto greater = std::ranges::find_if(model, [&](auto each) { return each > index; });

    ASSERT_EQ(set->count(), model.size());
    ASSERT_EQ(set->containsIndex(index), model.contains(index));
    ASSERT_EQ(set->firstIndex(), model.empty() ? kNotFound : *model.begin());
    ASSERT_EQ(set->lastIndex(), model.empty() ? kNotFound : *model.rbegin());
    ASSERT_EQ(set->indexLessThanIndex(index), less == model.rend() ? kNotFound : *less);
    // The answer becomes the index of the next step, unless a new one is drawn.
    index = set->indexGreaterThanIndex(index);
    ASSERT_EQ(index, greater == model.end() ? kNotFound : *greater);
  }
}

TEST(LongLongIndexSet, TakesWholeSetsAndNeverTheNotFoundValue) {
  // The value that stands for "not found" can't be a member, or an answer would be ambiguous. It
  // is ignored without an exception.
  const auto set = ZVMutableLongLongIndexSet::indexSetWithIndex(kNotFound);
  set->addIndex(kNotFound);
  EXPECT_EQ(set->indexesJoinedByString("|"), "");

  set->addIndexes(ZVLongLongIndexSet::indexSet({5, LLONG_MIN, 9, 1}));
  set->addIndexes(set);
  set->removeIndexes(ZVLongLongIndexSet::indexSet({5, 6}));
  EXPECT_EQ(set->indexesJoinedByString("|"), "-9223372036854775808|1|9");
  EXPECT_TRUE(set->description()->characters().ends_with(u">\n-9223372036854775808, 1, 9"));
  // The first removal changes the set under the loop, and the next step raises.
  EXPECT_RAISES(for (const long long index : set) set->removeIndex(index), NSGenericException);

  set->removeIndexes(set);
  EXPECT_EQ(set->count(), 0u);
}

TEST(LongLongIndexSet, CopiesAreEqualAndIndependent) {
  const auto set = ZVMutableLongLongIndexSet::indexSet({1, 5});
  const auto copy = set->copyObject();
  const auto mutableCopy = cast<ZVMutableLongLongIndexSet>(copy->mutableCopyObject());
  EXPECT_EQ(copy->className(), "ZVLongLongIndexSet");
  EXPECT_EQUAL_OBJECTS(copy, set);
  EXPECT_EQ(copy->hash(), set->hash());
  // An NSIndexSet with the same numbers is not equal to this kind of set.
  EXPECT_FALSE(set->isEqual(initWithIndexes({1, 5})));

  set->removeAllIndexes();
  mutableCopy->addIndex(3);
  EXPECT_EQUAL_OBJECTS(copy, ZVLongLongIndexSet::indexSet({1, 5}));
  EXPECT_FALSE(copy->isEqual(mutableCopy));
}

TEST(LongLongIndexSet, ThreadsStepThroughOneSetAtOnce) {
  const auto set = ZVMutableLongLongIndexSet::indexSet();
  for (long long index = 1; index <= 10'000; ++index) set->addIndex(index);
  const auto stepThrough = [&] {
    long long sum = 0;
    for (auto index = set->firstIndex(); index != kNotFound; index = set->indexGreaterThanIndex(index)) {
      sum += index;
    }
    // The sum of 1 to 10,000 is 10,000 × 10,001 / 2; a step skipped or repeated in either thread
    // would change it.
    EXPECT_EQ(sum, 50'005'000);
  };
  // Declared after the set and the lambda, so it is destroyed, and thereby joined, before them.
  const std::jthread other(stepThrough);
  stepThrough();
}

/// The archive of a set, with fewer than 256 bytes of any kind in the place of its entries.
Ref<NSData> archiveWithEntries(const std::string& entries) {
  std::string archive(NSArchiver::archivedDataWithRootObject(ZVLongLongIndexSet::indexSet())->view());
  // The last zero of an empty set's archive is the low byte of the length of its entries.
  archive.replace(archive.rfind('\0'), 1, static_cast<char>(entries.size()) + entries);
  return NSData::dataWithBytes(archive);
}

TEST(LongLongIndexSet, IsArchivedAsBigEndianEntries) {
  const auto archive = NSArchiver::archivedDataWithRootObject(ZVLongLongIndexSet::indexSet({2, -3}));
  // Each entry has eight bytes, and -3 comes before 2. The s suffix keeps the zero bytes, at the
  // first of which a plain literal would end.
  EXPECT_NE(archive->view().find("\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFD\0\0\0\0\0\0\0\2"s), std::string::npos);

  // The class has to survive as well as the indexes: an empty immutable set, and a mutable one
  // with the lowest and highest index allowed.
  for (const Ref<NSObject>& set :
       {Ref<NSObject>(ZVLongLongIndexSet::indexSet()),
        Ref<NSObject>(ZVMutableLongLongIndexSet::indexSet({LLONG_MIN, 0, kNotFound - 1}))}) {
    const auto read = NSUnarchiver::unarchiveObjectWithData(NSArchiver::archivedDataWithRootObject(set));
    EXPECT_EQUAL_OBJECTS(read, set);
    EXPECT_EQUAL_OBJECTS(read->className(), set->className());
  }
}

TEST(LongLongIndexSet, ADisorderedArchiveIsSortedAndAShortOneRefused) {
  const auto entry = [](char last) { return std::string(7, '\0') + last; };
  // Holds 9, 1, the not-found value and 9 again. Reading has to sort them, drop the third and
  // merge the nines.
  const auto disordered = entry(9) + entry(1) + "\x7F\xFF\xFF\xFF\xFF\xFF\xFF\xFF" + entry(9);
  EXPECT_EQUAL_OBJECTS(NSUnarchiver::unarchiveObjectWithData(archiveWithEntries(disordered)),
                       ZVLongLongIndexSet::indexSet({1, 9}));

  Ref<NSError> error;
  // Nine bytes are no whole number of eight-byte entries, so the result is null and the error is
  // set.
  EXPECT_EQ(NSUnarchiver::unarchiveObjectWithData(archiveWithEntries(entry(1) + "\1"), &error), nullptr);
  EXPECT_TRUE(error);
}

TEST(LongLongIndexSet, HoldsAMillionIndexes) {
  const auto set = ZVMutableLongLongIndexSet::indexSet();
  for (long long index = 0; index < 1'000'000; ++index) set->addIndex(1'000'000 + index);

  // Starting at 1,000,000 gives all the numbers seven digits: 7,000,000 digits and 999,999 commas.
  EXPECT_EQ(set->copy()->indexesJoinedByString(",")->length(), 7'999'999u);
  EXPECT_TRUE(
      set->isEqual(NSUnarchiver::unarchiveObjectWithData(NSArchiver::archivedDataWithRootObject(set))));
}

}  // namespace
}  // namespace zv

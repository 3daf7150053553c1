/*
 * Checks merging, deep copying and writing of dictionaries to property list files. Expected
 * results are built as separate dictionaries and compared by value, and the failing writes are
 * judged by their error and by the file they leave behind.
 */
#include "Tests/Core/Collections/Literals.h"
#include "Tests/Support/Testing.h"
#include "ZVFoundation/Platform/Formats/NSPropertyListSerialization.h"
#include "ZVFoundation/Platform/Values/NSURL.h"
#include "ZVFoundation/Source/Core/Collections/NSDictionary+ZVExtensions.h"

namespace zv {
namespace {

using test::letters;

Ref<NSDictionary> entries(NSDictionary::Entries list) { return NSDictionary::dictionary(list); }

TEST(DictionaryExtensions, AMergeJoinsLikeContainersAndReplacesAllElse) {
  const auto mine = NSMutableDictionary::dictionary({{"kept", "1"},
                                                     {"set", "1"},
                                                     {"tree", entries({{"x", "1"}})},
                                                     {"list", letters("a")},
                                                     {"mixed", letters("a")}});
  // Two dictionaries or two arrays under one key are joined. Under "mixed" an array meets a
  // dictionary, so the newcomer replaces it, empty as it is.
  const auto expected = entries({{"kept", "1"},
                                 {"set", "2"},
                                 {"tree", entries({{"x", "1"}, {"y", "2"}})},
                                 {"list", letters("ab")},
                                 {"mixed", entries({})},
                                 {"new", "2"}});

  mergeObjectsFromDictionary(mine, entries({{"set", "2"},
                                            {"tree", entries({{"y", "2"}})},
                                            {"list", letters("b")},
                                            {"mixed", entries({})},
                                            {"new", "2"}}));
  EXPECT_EQUAL_OBJECTS(mine, expected);

  // Merging with itself must not double the list to "abab", and null counts as nothing to merge.
  mergeObjectsFromDictionary(mine, mine);
  mergeObjectsFromDictionary(mine, nullptr);
  EXPECT_EQUAL_OBJECTS(mine, expected);
}

TEST(DictionaryExtensions, ADeepCopyHasNewValuesUnderTheSameKeys) {
  const Ref<NSString> key = "k";
  const auto original = entries({{key, letters("a")}});

  const auto copy = deepMutableCopy(original);
  EXPECT_TRUE(areAllObjectsEqual(copy, letters("a")));
  // Changes a value inside the copy, not the copy itself; a shallow copy would pass the change on
  // to the original.
  copy->objectForKey<NSMutableArray>(key)->addObject("b");

  EXPECT_FALSE(areAllObjectsEqual(copy, letters("a")));
  EXPECT_TRUE(areAllObjectsEqual(original, letters("a")));
  EXPECT_EQ(copy->allKeys()->lastObject(), key);
  EXPECT_TRUE(isMutable(copy));
  EXPECT_FALSE(isMutable(original));
}

TEST(DictionaryExtensions, AFailedWriteSaysWhyAndKeepsTheOldFile) {
  const test::ScratchFolder folder;
  const auto url = NSURL::fileURLWithPath(folder / "list.plist");
  const auto stored = entries({{"days", letters("mt")}});
  ASSERT_TRUE(writeToURL(stored, url, 0));
  EXPECT_TRUE(test::contentsOfFile(folder / "list.plist").starts_with("<?xml"));

  Ref<NSError> error;
  // A bare NSObject has no property list form. The write fails in the serialization, and the file
  // stored before must still be read back whole.
  EXPECT_FALSE(writeToURL(entries({{"odd", make<NSObject>()}}), url, 0, &error));
  EXPECT_EQ(error->domain(), "NSPropertyListSerialization");
  EXPECT_EQ(error->code(), 0);
  EXPECT_TRUE(error->userInfo()->objectForKey(NSLocalizedDescriptionKey));
  EXPECT_EQUAL_OBJECTS(dictionaryWithContentsOfFile(url->path()), stored);

  // The folder "absent" does not exist, so this failure comes from the file system, and the code
  // is the errno value.
  EXPECT_FALSE(
      writeToURL(stored, NSURL::fileURLWithPath(folder / "absent/list"), NSDataWritingAtomic, &error));
  EXPECT_EQ(error->code(), ENOENT);
}

}  // namespace
}  // namespace zv

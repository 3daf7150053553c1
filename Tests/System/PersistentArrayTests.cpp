
/*
 * Exercises ZVPersistentArray, which keeps each added dictionary as a numbered file in a folder
 * below the temporary directory. The tests compare the array's answers with what is on disk while
 * it lives and after it ends. They also make writes fail, and pass names that lead through links
 * or out of the temporary directory, where nothing may be created or deleted.
 */
#include <fstream>

#include "Tests/Support/ResourceLimits.h"
#include "Tests/Support/Testing.h"
#include "ZVFoundation/Platform/Files/UserFolders.h"
#include "ZVFoundation/Platform/Values/NSNull.h"
#include "ZVFoundation/Source/System/ZVPersistentArray.h"

namespace zv {
namespace {

namespace fs = std::filesystem;

fs::path temporary() { return NSTemporaryDirectory()->fileSystemRepresentation(); }

// The title may be any object, so that a test can also build an item that cannot be saved.
Ref<NSDictionary> item(const Ref<NSObject>& title) { return NSDictionary::dictionary({{"title", title}}); }

TEST(PersistentArray, KeepsItsItemsInAFolderThatLivesAsLongAsItDoes) {
  const fs::path folder = temporary() / "import/events";
  // Stands for the remains of an earlier run, which the constructor has to clear before numbering
  // starts at 0.
  fs::create_directories(folder / "left over");
  {
    ZVPersistentArray array("import/events");
    EXPECT_TRUE(fs::is_empty(folder));
    EXPECT_EQ(array.dictionaryAtIndex(0), nullptr);
    EXPECT_TRUE(array.addDictionary(item("Lunch")));
    EXPECT_TRUE(array.addDictionary(item("Dinner")));

    EXPECT_EQ(array.count(), 2);
    EXPECT_TRUE(fs::exists(folder / "0") && fs::exists(folder / "1"));
    EXPECT_EQUAL_OBJECTS(array.dictionaryAtIndex(1), item("Dinner"));
    // With two items the valid indexes are 0 and 1. Either side of that range gives null.
    EXPECT_EQ(array.dictionaryAtIndex(2), nullptr);
    EXPECT_EQ(array.dictionaryAtIndex(-1), nullptr);
  }
  EXPECT_FALSE(fs::exists(folder));
}

TEST(PersistentArray, AFailedWriteLeavesTheCountAndEarlierItems) {
  ZVPersistentArray array("failing");
  ASSERT_TRUE(array.addDictionary(item("Lunch")));
  EXPECT_FALSE(array.addDictionary(nullptr));
  // A property list has no way to express a null value, so this item fails when it is written out.
  EXPECT_FALSE(array.addDictionary(item(NSNull::null())));
  // The limit ends with the lambda, before the test writes anything else. The 5000 characters
  // cannot fit into 1000 bytes, and the file cut short must be gone, since the next item takes
  // index 1 again.
  const bool didFit = [&] {
    const test::FileSizeLimit limit(1000);
    return array.addDictionary(item(std::string(5000, 'x')));
  }();
  EXPECT_FALSE(didFit);
  EXPECT_FALSE(fs::exists(temporary() / "failing/1"));

  EXPECT_EQ(array.count(), 1);
  EXPECT_TRUE(array.addDictionary(item("Dinner")));
  EXPECT_EQUAL_OBJECTS(array.dictionaryAtIndex(0), item("Lunch"));
  EXPECT_EQUAL_OBJECTS(array.dictionaryAtIndex(1), item("Dinner"));
}

TEST(PersistentArray, ALinkInItsPlaceIsReplacedAndNotFollowed) {
  ZVPersistentArray other("other");
  ASSERT_TRUE(other.addDictionary(item("Lunch")));
  // A relative target is resolved from the link's own folder, so "alias" leads to the folder of
  // the array above. Clearing through the link would destroy that array's item.
  fs::create_directory_symlink("other", temporary() / "alias");

  // The array is a temporary, so its cleanup has also run by the end of this statement.
  EXPECT_TRUE(ZVPersistentArray("alias").addDictionary(item("Dinner")));
  EXPECT_FALSE(fs::is_symlink(temporary() / "alias"));
  EXPECT_EQUAL_OBJECTS(other.dictionaryAtIndex(0), item("Lunch"));
}

TEST(PersistentArray, ANameThatLeadsNowhereSafeRemovesNothing) {
  const test::ScratchFolder outside;
  // Its path begins with the whole path of the temporary directory, so a comparison of the paths
  // as text would take it for something inside.
  const fs::path sibling = temporary().native() + "-sibling";
  fs::create_directories(sibling);
  fs::create_directories(temporary() / "inner");
  fs::create_directory_symlink(outside.path(), temporary() / "link");
  // A name that is not empty but still means the temporary directory itself. Clearing it would
  // delete everything there.
  fs::create_directory_symlink(".", temporary() / "self");
  // Following this link would create a folder outside, which the last expectation rules out.
  fs::create_directory_symlink(outside / "not yet", temporary() / "dangling");
  const std::string letter = outside.write("letters/first", "Dear");
  std::ofstream(temporary() / "file") << "kept";

  // The explicit length of 7 keeps the zero byte inside the last name. Read as a C string it would
  // shrink to "inner", an existing folder.
  const Ref<NSString> names[] = {nullptr,
                                 "",
                                 ".",
                                 "/",
                                 "..",
                                 "inner/..",
                                 "inner/../..",
                                 "missing/..",
                                 "../" + sibling.filename().native(),
                                 "link",
                                 "link/letters",
                                 "link/new",
                                 "missing/../link/letters",
                                 "self",
                                 "dangling",
                                 "dangling/new",
                                 "file",
                                 std::string("inner\0x", 7)};
  for (const auto& name : names) {
    // Ends with each round, so the checks after the loop cover the destructor as well as the
    // constructor.
    ZVPersistentArray array(name);
    EXPECT_FALSE(array.addDictionary(item("Lunch"))) << ::testing::PrintToString(name);
    EXPECT_EQ(array.dictionaryAtIndex(0), nullptr);
  }
  EXPECT_EQ(test::contentsOfFile(letter), "Dear");
  EXPECT_EQ(test::contentsOfFile(temporary() / "file"), "kept");
  EXPECT_TRUE(fs::exists(sibling) && fs::exists(temporary() / "inner"));
  EXPECT_FALSE(fs::exists(outside / "new") || fs::exists(outside / "not yet"));
}

}  // namespace
}  // namespace zv

/*
 * Checks bundle look-ups and file aliases against real files in scratch folders. The bundle test
 * builds a small bundle with a framework, a theme and a German translation, then asks for what is
 * there, what is missing and what only looks like a bundle. The alias tests use an alias as a
 * dictionary key and follow one whose file is deleted.
 */
#include "Tests/Support/Testing.h"
#include "ZVFoundation/Platform/Files/FileAlias.h"
#include "ZVFoundation/Platform/Formats/NSPropertyListSerialization.h"
#include "ZVFoundation/Source/System/NSBundle+ZVExtensions.h"

namespace zv {
namespace {

TEST(BundleLookUp, FindsTheBundlesInsideABundle) {
  const test::ScratchFolder folder;
  // The path is joined directly to "Info.plist", so it must be empty or end in a slash.
  const auto addBundle = [&](const std::string& path, const char* name) {
    writeToFile(NSDictionary::dictionary({{"CFBundleName", name}}), folder.write(path + "Info.plist"), false);
  };
  addBundle("", "Planner");
  addBundle("Frameworks/Sync.framework/", "Sync");
  addBundle("Resources/Dark.theme/", "Dark");
  folder.write("Resources/Plain.theme");
  folder.write("Resources/de/InfoPlist.strings", R"("CFBundleName" = "Planer";)");
  const auto planner = NSBundle::bundleWithPath(folder.path());

  // The suffix is added even to a name that already has it, and the path is given although nothing
  // exists there.
  EXPECT_EQ(pathForFramework(planner, "A.framework"), folder / "Frameworks/A.framework.framework");
  EXPECT_EQ(bundleName(bundleForFramework(planner, "Sync")), "Sync");
  EXPECT_EQ(bundleName(bundleForResource(planner, "Dark", "theme")), "Dark");
  EXPECT_EQ(bundleForFramework(planner, "Missing"), nullptr);
  EXPECT_EQ(bundleForFramework(nullptr, "Sync"), nullptr);
  // Plain.theme exists, but as a file rather than a folder, so it gives no bundle.
  EXPECT_EQ(bundleForResource(planner, "Plain", "theme"), nullptr);
  EXPECT_EQ(bundleForResource(planner, "Missing", "theme"), nullptr);

  const test::ScopedVariable german("LC_ALL", "de_DE");
  // de_DE finds the folder "de", whose strings win over the "Planner" of Info.plist.
  EXPECT_EQ(bundleName(planner), "Planer");
}

TEST(FileAliases, RecordsOfOneFileServeAsOneKey) {
  const test::ScratchFolder folder;
  const std::string path = folder.write("a/agenda");
  const auto alias = FileAlias::aliasWithPath(path);
  const auto titles = NSDictionary::dictionary({{alias, "Agenda"}});

  // A dictionary finds a key by hash and equality, so both must agree for two spellings of one
  // path.
  EXPECT_EQ(titles->objectForKey(FileAlias::aliasWithURL(NSURL::fileURLWithPath(folder / "a/../a/agenda"))),
            "Agenda");
  EXPECT_EQ(titles->objectForKey(FileAlias::aliasWithData(alias->data())), "Agenda");
  EXPECT_FALSE(alias->isEqual(FileAlias::aliasWithPath(folder.write("other"))));
  EXPECT_FALSE(alias->isEqual(alias->data()));
}

TEST(FileAliases, OnlyWhatExistsIsRecordedAndResolved) {
  const test::ScratchFolder folder;
  const std::string path = folder.write("agenda");
  const auto alias = FileAlias::aliasWithPath(path);
  // The canonical path has to be taken while the file exists, since canonical() throws for a
  // missing one.
  EXPECT_EQ(alias->path(), std::filesystem::canonical(path).native());

  std::filesystem::remove(path);
  EXPECT_EQ(alias->path(), nullptr);
  EXPECT_EQ(FileAlias::aliasWithPath(path), nullptr);
  EXPECT_EQ(FileAlias::aliasWithData(NSData::dataWithBytes(path)), nullptr);
}

}  // namespace
}  // namespace zv

/*
 * Runs the file helpers against real files, links and folders. The fixture gives each test a
 * scratch folder of its own and a file manager to pass along. The tests go from attributes and
 * listings, through making folders and finding system ones, to picking free names and resolving
 * aliases, which may be symbolic links or small desktop-entry files.
 */
#include <filesystem>

#include "Tests/Support/Testing.h"
#include "ZVFoundation/Platform/Files/UserFolders.h"
#include "ZVFoundation/Source/Core/Files/NSFileManager+ZVExtensions.h"
#include "ZVFoundation/Source/Core/Files/NSURL+ZVExtensions.h"
#include "ZVFoundation/Source/Core/Text/NSString+ZVExtensions.h"

namespace zv {
namespace {

namespace fs = std::filesystem;

class FileManagerExtensions : public testing::Test {
 protected:
  // Writes an alias as a desktop entry of type Link with a file URL. The destination need not
  // exist, which lets a test make loops and broken aliases.
  void writeAlias(const std::string& name, const std::string& destination) {
    folder.write(name, "[Desktop Entry]\nType=Link\nURL=" +
                           NSURL::fileURLWithPath(folder / destination)->absoluteString()->UTF8String());
  }

  const NSFileManager files;
  const test::ScratchFolder folder;
};

TEST_F(FileManagerExtensions, FollowOneLinkFromItsOwnFolder) {
  folder.write("sub/file");
  // The destination is relative, so it has to be read from sub and not from the working directory.
  fs::create_symlink("file", folder / "sub/link");
  fs::create_symlink(folder / "sub/link", folder / "far");
  const auto typeOf = [&](const char* name, bool traverse) {
    return attributesOfItemAtPath(files, folder / name, traverse)->objectForKey(NSFileType);
  };
  EXPECT_EQ(typeOf("sub/link", false), NSFileTypeSymbolicLink);
  EXPECT_EQ(typeOf("sub/link", true), NSFileTypeRegular);
  // far leads to sub/link, itself a link; one step is followed, so the type is still a symbolic
  // link.
  EXPECT_EQ(typeOf("far", true), NSFileTypeSymbolicLink);
}

TEST_F(FileManagerExtensions, ListAndCountFolders) {
  // The byte E9 at the end isn't valid UTF-8, so the name must come back byte for byte.
  const std::string file = folder.write("sub/caf\xE9");
  folder.write("plain");
  fs::create_directory_symlink("sub", folder / "link");
  EXPECT_EQ(fullPathDirectoryContentsAtPath(files, folder / "sub/")
                ->objectAtIndex<NSString>(0)
                ->fileSystemRepresentation(),
            file);
  EXPECT_EQ(contentsOfDirectoryAtURL(files, NSURL::fileURLWithPath(folder.path()))->count(), 3U);
  // sub and the link to it both count; the folder itself does not.
  EXPECT_EQ(directoryCountAtPath(files, folder.path()), 2U);
  EXPECT_EQ(directoryCountAtPath(files, folder / "missing"), NSNotFound);
  Ref<NSError> error;
  // Without its last byte the path names nothing.
  EXPECT_FALSE(fullPathDirectoryContentsAtPath(files, file.substr(0, file.size() - 1), &error));
  EXPECT_EQ(error->code(), ENOENT);
}

TEST_F(FileManagerExtensions, MakeTheFoldersThatAPathNeeds) {
  EXPECT_TRUE(ensureFilePathExists(files, folder / "a/b/c.txt"));
  // The last component is taken as a file name: its folders are made, the file is not.
  EXPECT_TRUE(fs::is_empty(folder / "a/b"));
  EXPECT_TRUE(ensureDirectoryPathExists(files, folder / "a/d/e") && fs::is_directory(folder / "a/d/e"));
  EXPECT_FALSE(ensureDirectoryPathExists(files, folder.write("file")));
}

TEST_F(FileManagerExtensions, FindSystemFoldersOrGiveAStatus) {
  EXPECT_EQUAL_OBJECTS(findSystemFolderType(files, kPreferencesFolderType, 0x10000 + kUserDomain),
                       userConfigDirectory());
  Ref<NSError> error;
  EXPECT_FALSE(URLForSystemFolderWithType(files, fourCharCode("????"), kUserDomain, &error));
  EXPECT_EQ(error->domain(), NSOSStatusErrorDomain);
  EXPECT_EQ(error->code(), fnfErr);

  const FSRef reference = FSPathMakeRef(folder.write("file")).value();
  EXPECT_EQ(fileURLWithFSRef(reference)->path(), folder / "file");
  fs::remove(folder / "file");
  EXPECT_FALSE(fileURLWithFSRef(reference));
}

TEST_F(FileManagerExtensions, NumberNamesUntilOneIsFree) {
  // Thirty digits exceed a 64-bit integer, so adding one can't go through such a type; the result
  // is 1 and thirty zeros.
  const std::string nines(30, '9');
  for (const std::string& name : std::vector<std::string>{"report.pdf", "report-1.pdf", "README", "a.tar.gz",
                                                          "f.txt", "f 1.txt", "img007.jpg", nines}) {
    folder.write(name);
  }
  // The name counts as taken although the link leads nowhere; an existence test that follows links
  // would call it free.
  fs::create_symlink("nowhere", folder / "dangling");

  const std::pair<const char*, const char*> names[] = {{"report.pdf", "report-2.pdf"},
                                                       {"README", "README-1"},
                                                       {"a.tar.gz", "a-1.gz"},
                                                       {"dangling", "dangling-1"},
                                                       {"free", "free"}};
  for (const auto& [name, expected] : names) EXPECT_EQ(uniqueFilename(files, name, folder.path()), expected);
  EXPECT_FALSE(uniqueFilename(files, "a", folder / "missing"));

  // Here the count goes on from a number in the name: "f 1.txt" is taken, so f.txt goes to 2, and
  // img007 goes to 8 without its zeros.
  const std::pair<std::string, std::string> paths[] = {{"f.txt", "f 2.txt"},
                                                       {"img007.jpg", "img8.jpg"},
                                                       {nines, '1' + std::string(30, '0')},
                                                       {"free", "free"}};
  for (const auto& [name, expected] : paths) {
    EXPECT_EQ(stringByMakingPathUnique(folder / name), folder / expected);
  }
}

TEST_F(FileManagerExtensions, ResolveChainsOfAliasesAndEndOnALoop) {
  folder.write("real photos/a.jpg");
  writeAlias("second", "real photos");
  writeAlias("first", "second");
  fs::create_symlink("first", folder / "link");
  writeAlias("ping", "pong");
  writeAlias("pong", "ping");
  writeAlias("broken", "missing");

  // link goes through first and second to real photos, and components after an alias are kept even
  // where nothing exists, as in new/x. A loop or a missing destination gives the path back
  // unchanged.
  const std::pair<const char*, const char*> cases[] = {{"link/a.jpg", "real photos/a.jpg"},
                                                       {"first/new/x", "real photos/new/x"},
                                                       {"ping/x", "ping/x"},
                                                       {"broken", "broken"}};
  for (const auto& [path, expected] : cases) {
    EXPECT_EQ(stringByResolvingAliasesInPath(folder / path), folder / expected);
  }
  EXPECT_EQ(stringByResolvingAliasesInPath(""), "");
}

}  // namespace
}  // namespace zv

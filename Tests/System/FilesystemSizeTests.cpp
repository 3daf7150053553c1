/*
 * Checks the recursive size calculation on a small tree whose two files hold 10 and 20 bytes. The
 * tests call the function directly or run it through ZVCalculateFilesystemSizeOperation, which
 * stores the total and can also be passed in to cancel a walk. Symbolic links, unreadable folders
 * and missing paths must change the sum in a defined way and not make it fail.
 */
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <future>

#include "Tests/Support/Testing.h"
#include "ZVFoundation/Platform/Files/Private/DirectoryWalk.h"
#include "ZVFoundation/Source/System/ZVCalculateFilesystemSizeOperation.h"

namespace zv {
namespace {

namespace fs = std::filesystem;

NSUInteger sizeOf(const Ref<NSString>& path, const Ref<NSOperation>& operation = nullptr) {
  return ZVCFSOCRecursivelyCalculateSize(NSFileManager::defaultManager(), path, operation);
}

/// Measures on a thread that has given up root's right to read everything.
NSUInteger sizeWithoutPrivileges(const std::string& path) {
  // Linux keeps capabilities per thread, and the raw system call changes the calling one alone, so
  // the test's own thread keeps its rights. The async policy matters: a deferred call would run on
  // the caller's thread.
  return std::async(std::launch::async,
                    [&] {
                      __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
                      __user_cap_data_struct none[_LINUX_CAPABILITY_U32S_3]{};
                      EXPECT_EQ(syscall(SYS_capset, &header, none), 0);
                      return sizeOf(path);
                    })
      .get();
}

class FilesystemSize : public ::testing::Test {
 protected:
  FilesystemSize() {
    folder.write("tree/a", std::string(10, 'x'));
    // The folder is hidden, and the lone byte E9 is not valid UTF-8, so the walk has to cope with
    // names that are not proper text.
    folder.write("tree/sub/.deep/b\xE9", std::string(20, 'x'));
    fs::create_directory(folder / "tree/empty");
  }

  const test::ScratchFolder folder;
  // Initialized from `folder`, so it must be declared after it.
  const std::string tree = folder / "tree";
};

TEST_F(FilesystemSize, SumsTheFilesOfATree) {
  EXPECT_EQ(sizeOf(tree), 30U);
  EXPECT_EQ(sizeOf(folder / "tree/a"), 10U);
  EXPECT_EQ(sizeOf(folder / "missing"), 0U);
  EXPECT_EQ(sizeOf(nullptr), 0U);
}

TEST_F(FilesystemSize, OnlyALinkToAFileCountsAndOnlyItself) {
  folder.write("outside/big", std::string(5000, 'x'));
  fs::create_symlink("../outside/big", folder / "tree/to file");
  fs::create_symlink("../outside", folder / "tree/to folder");
  fs::create_symlink("..", folder / "tree/sub/to parent");
  fs::create_symlink("loop", folder / "tree/loop");
  fs::create_symlink("missing", folder / "tree/dangling");

  // A link counts with the length of its target's text, here 14 bytes, so the tree gives 44. The
  // 5000 bytes behind it are left out, as are links to folders, the loop and the dangling link.
  const NSUInteger linkSize = std::string_view("../outside/big").size();
  EXPECT_EQ(sizeOf(tree), 30 + linkSize);
  EXPECT_EQ(sizeOf(folder / "tree/to file"), linkSize);
  // A link to a folder is followed when the measurement starts at it, though it adds nothing when
  // met inside a tree.
  EXPECT_EQ(sizeOf(folder / "tree/to folder"), 5000U);
}

TEST_F(FilesystemSize, AnUnreadableFolderCountsAsNothing) {
  fs::permissions(folder / "tree/sub", fs::perms::none);
  EXPECT_EQ(sizeWithoutPrivileges(tree), 10U);
  EXPECT_EQ(sizeWithoutPrivileges(folder / "tree/sub"), 0U);
  // Without this, a user other than root could not list the folder to clear it away.
  fs::permissions(folder / "tree/sub", fs::perms::owner_all);
}

TEST_F(FilesystemSize, TheOperationKeepsTheTotal) {
  const auto operation = make<ZVCalculateFilesystemSizeOperation>(NSURL::fileURLWithPath(tree));
  EXPECT_EQ(operation->filesystemSize(), 0U);
  NSOperationQueue queue;
  queue.addOperation(operation);
  operation->waitUntilFinished();
  EXPECT_EQ(operation->filesystemSize(), 30U);
}

TEST_F(FilesystemSize, CancellingStopsTheWalkAndGivesZero) {
  const auto operation = make<ZVCalculateFilesystemSizeOperation>(NSURL::fileURLWithPath(tree));
  operation->cancel();
  // Called directly, without a queue, so main() itself has to notice the cancellation.
  operation->main();
  EXPECT_EQ(operation->filesystemSize(), 0U);
  EXPECT_EQ(sizeOf(folder / "tree/a", operation), 0U);

  int visits = 0;
  // Returning false ends the walk: the second visit gives 2 < 2, and the rest of the tree's five
  // items are not visited.
  walkDirectory(tree, [&](const WalkedItem&) { return ++visits < 2; });
  EXPECT_EQ(visits, 2);
}

TEST_F(FilesystemSize, TheOperationNeedsAFileURL) {
  for (const auto& url : {NSURL::URLWithString("http://example.org/"), Ref<NSURL>()}) {
    EXPECT_EQ(test::raisedBy([&] { make<ZVCalculateFilesystemSizeOperation>(url); }),
              "NSInternalInconsistencyException: ZVCalculateFilesystemSizeOperation requires a file: URL in "
              "order to function");
  }
}

}  // namespace
}  // namespace zv

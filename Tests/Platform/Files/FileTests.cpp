/*
 * Checks file access where it tends to go wrong: full disks, exhausted memory, links, odd names,
 * short reads from pipes, and several writers. The tests provoke these states through process
 * limits, scratch folders and child processes, and then look at what is left on the disk as well
 * as at what was returned. The preference tests share one folder, so each uses identifiers of its
 * own. Bundle texts are looked up last, by the user's language.
 */
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <future>
#include <limits>
#include <thread>
#include <vector>

#include "Tests/Support/ChildProcess.h"
#include "Tests/Support/ResourceLimits.h"
#include "Tests/Support/Testing.h"
#include "ZVFoundation/Platform/Files/FileDescriptor.h"
#include "ZVFoundation/Platform/Files/NSBundle.h"
#include "ZVFoundation/Platform/Files/NSFileHandle.h"
#include "ZVFoundation/Platform/Files/NSFileManager.h"
#include "ZVFoundation/Platform/Files/NSUserDefaults.h"
#include "ZVFoundation/Platform/Files/Preferences.h"
#include "ZVFoundation/Platform/Files/UserFolders.h"
#include "ZVFoundation/Platform/Formats/NSPropertyListSerialization.h"
#include "ZVFoundation/Platform/Values/NSNull.h"
#include "ZVFoundation/Platform/Values/NSNumber.h"

namespace zv {
namespace {

namespace fs = std::filesystem;

/// Makes every write beyond a few bytes fail, as on a full disk.
class FullDisk {
 public:
  FullDisk() {
    getrlimit(RLIMIT_FSIZE, &_previous);
    // Only the soft limit is lowered. Keeping the hard one lets the destructor raise the limit
    // again without privileges.
    const rlimit tiny{16, _previous.rlim_max};
    setrlimit(RLIMIT_FSIZE, &tiny);
  }
  ~FullDisk() {
    // The limit goes back before the handler does, so no write can meet the low limit while the
    // signal would still end the process.
    setrlimit(RLIMIT_FSIZE, &_previous);
    std::signal(SIGXFSZ, _handler);
  }

 private:
  rlimit _previous{};
  // Past the limit the system sends SIGXFSZ, which ends the process by default; when it is
  // ignored, the write fails with EFBIG. As a member initializer this runs before the
  // constructor's body sets the limit.
  sighandler_t _handler = std::signal(SIGXFSZ, SIG_IGN);
};

std::string preferencesFile(const std::string& name) {
  return userConfigDirectory()->UTF8String() + "/ZVFoundation/Preferences/" + name;
}

/// `prefix` and then one UTF-16 unit, which may be half of a pair.
Ref<NSString> endingIn(std::string_view prefix, char16_t unit) {
  // The unit is appended in UTF-16 because valid UTF-8 cannot express half of a pair.
  return make<NSString>(toUTF16(prefix) + unit);
}

TEST(AtomicWrite, AFullDiskLeavesTheOldContentAndNoDraft) {
  const test::ScratchFolder folder;
  const std::string path = folder.write("events", "old");
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
  const auto data = NSData::dataWithBytes(std::string(100, 'n'));
  Ref<NSError> error;
  // The temporary lives until the end of this whole expression, so the limit covers the write and
  // is gone before the test reports anything.
  const bool isWritten = (FullDisk(), data->writeToFile(path, true, &error));
  EXPECT_FALSE(isWritten);
  // The 100 bytes exceed the limit of 16.
  EXPECT_EQ(error->code(), EFBIG);
  EXPECT_EQ(test::contentsOfFile(path), "old");
  // A draft left beside the file would appear in this listing.
  EXPECT_EQUAL_OBJECTS(NSFileManager().contentsOfDirectoryAtPath(folder.path()), NSArray::array({"events"}));

  EXPECT_TRUE(data->writeToFile(path, true));
  EXPECT_EQUAL_OBJECTS(NSData::dataWithContentsOfFile(path), data);
  // An atomic write puts a new file in place of the old one, so the narrow permissions survive
  // only if they are carried over.
  EXPECT_EQ(fs::status(path).permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

TEST(WholeFileRead, GivesNilAndAnErrorWhenMemoryRunsOut) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "A sanitizer's allocator ends the process when memory runs out";
#endif
  const test::ScratchFolder folder;
  const std::string large = folder.write("large");
  fs::resize_file(large, 1 << 30);  // Sparse: it takes no room on the disk.
  // The limit of 64 MiB is set after the file is made and is far below its 1 GiB.
  const test::MemoryLimit limit(64 << 20);
  // One is too large at the start, the other grows without end.
  for (const std::string& path : {large, std::string("/dev/zero")}) {
    Ref<NSError> error;
    EXPECT_FALSE(NSData::dataWithContentsOfFile(path, &error)) << path;
    // The checks below use the error, so a missing one must end the test here.
    ASSERT_TRUE(error) << path;
    EXPECT_EQ(error->domain(), NSPOSIXErrorDomain);
    EXPECT_EQ(error->code(), ENOMEM);
  }
}

TEST(NSFileManager, RemovesALinkButNotWhatItPointsTo) {
  const test::ScratchFolder folder;
  const std::string kept = folder.write("kept/file");
  fs::create_directory_symlink(folder / "kept", folder / "link");
  // A path that ends in a slash normally resolves to the folder behind the link. The call has to
  // remove the link all the same.
  EXPECT_TRUE(NSFileManager().removeItemAtPath(folder / "link/"));
  EXPECT_TRUE(fs::exists(kept));
  // The link is gone by now, and removing nothing counts as a failure.
  EXPECT_FALSE(NSFileManager().removeItemAtPath(folder / "link"));
}

TEST(Paths, ALoneSurrogateNamesTheByteItStandsForOrNoFile) {
  const test::ScratchFolder folder;
  // The file named with U+FFFD is a trap: a conversion that replaces what it cannot encode would
  // open or overwrite it.
  const std::string replacement = folder.write("x\uFFFD", "replacement");
  folder.write("x\xFF", "byte");
  // The units 0xDC80 to 0xDCFF stand for the bytes 0x80 to 0xFF, so 0xDCFF names the byte 0xFF.
  EXPECT_EQ(NSData::dataWithContentsOfFile(endingIn(folder / "x", 0xDCFF))->view(), "byte");

  for (const char16_t unit : {0xD800, 0xDBFF, 0xDFFF, 0xDC7F}) {
    SCOPED_TRACE(static_cast<int>(unit));
    const Ref<NSString> path = endingIn(folder / "x", unit);
    Ref<NSError> error;
    EXPECT_FALSE(NSData::dataWithContentsOfFile(path, &error));
    EXPECT_EQ(error->code(), ENOENT);
    EXPECT_FALSE(FileDescriptor::open(path, O_WRONLY));
    EXPECT_FALSE(NSData::dataWithBytes("new")->writeToFile(path, true));
    EXPECT_FALSE(NSData::dataWithBytes("new")->writeToFile(path, false));
    EXPECT_FALSE(NSFileManager().fileExistsAtPath(path));
  }
  EXPECT_EQ(test::contentsOfFile(replacement), "replacement");
}

TEST(NSFileHandle, ReadsAndRewinds) {
  const test::ScratchFolder folder;
  // The system can open a folder for reading, so refusing it takes a check of its own.
  EXPECT_FALSE(NSFileHandle::fileHandleForReadingAtPath(folder.path()));
  const auto file = NSFileHandle::fileHandleForReadingAtPath(folder.write("a", "abcde"));
  EXPECT_EQ(file->readDataOfLength(3)->view(), "abc");
  file->seekToFileOffset(1);
  // Nine bytes are asked for and four are left; the end of the file shortens the result without an
  // error.
  EXPECT_EQ(file->readDataOfLength(9)->view(), "bcde");
}

TEST(NSFileHandle, WaitsForTheRestOfAPipeUntilItsEnd) {
  std::array<int, 2> ends{};
  ASSERT_EQ(pipe(ends.data()), 0);
  const auto reader = make<NSFileHandle>(FileDescriptor(ends[0]));
  FileDescriptor writer(ends[1]);
  ASSERT_TRUE(writer.write("abcde"));
  // The read runs on its own thread because it blocks: only 5 of its 16 bytes are there yet.
  auto first = std::async(std::launch::async, [&] { return reader->readDataOfLength(16); });
  // The rest comes only once the reader has taken what was there, so that its first read is short.
  int waiting = 1;
  while (waiting > 0 && ioctl(ends[0], FIONREAD, &waiting) == 0) std::this_thread::yield();
  // If the query itself failed, the count is not 0 and the test says so.
  EXPECT_EQ(waiting, 0);
  // These 18 bytes make 23 with the first 5: the first read takes 16 of them, a to p, and 7
  // remain.
  EXPECT_TRUE(writer.write("fghijklmnopqrstuvw"));
  // Only the closed end tells the reader that no more will come. Without it the next read would
  // wait for its other 9 bytes.
  EXPECT_TRUE(writer.close());
  EXPECT_EQ(first.get()->view(), "abcdefghijklmnop");
  EXPECT_EQ(reader->readDataOfLength(16)->view(), "qrstuvw");
  EXPECT_EQ(reader->readDataOfLength(16)->length(), 0U);
}

TEST(NSFileHandle, TakesMemoryForWhatIsThereNotForWhatIsAsked) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "A sanitizer's allocator ends the process when memory runs out";
#endif
  const test::ScratchFolder folder;
  const auto file = NSFileHandle::fileHandleForReadingAtPath(folder.write("a", "abcde"));
  std::array<int, 2> ends{};
  ASSERT_EQ(pipe(ends.data()), 0);
  const std::string piped(50'000, 'p');  // Fits in the pipe, so that no writer must wait.
  // The writing end belongs to a temporary and has to be closed with it, or the long read below
  // would never reach the end of the pipe.
  ASSERT_TRUE(FileDescriptor(ends[1]).write(piped));
  const auto pipeReader = make<NSFileHandle>(FileDescriptor(ends[0]));

  constexpr NSUInteger kFarTooMuch = NSUInteger{1} << 40;
  constexpr NSUInteger kAll = std::numeric_limits<NSUInteger>::max();
  // Reserving the 2^40 bytes asked for would fail under this limit, so the buffer has to grow with
  // what arrives.
  const test::MemoryLimit limit(64 << 20);
  EXPECT_EQ(file->readDataOfLength(kFarTooMuch)->view(), "abcde");
  file->seekToFileOffset(2);
  // The largest count, added to the offset 2, would wrap around, so the end of the read must not
  // be computed that way.
  EXPECT_EQ(file->readDataOfLength(kAll)->view(), "cde");
  EXPECT_EQ(pipeReader->readDataOfLength(kFarTooMuch)->view(), piped);
  // What has no end does not fit; that is a failed read, not the host's end.
  EXPECT_RAISES(NSFileHandle::fileHandleForReadingAtPath("/dev/zero")->readDataOfLength(kAll),
                NSFileHandleOperationException);
}

TEST(NSTemporaryDirectory, IsPrivateAndNeverALink) {
  const fs::path path = NSTemporaryDirectory()->UTF8String();
  // The folder is opened to everybody, and the next call has to find that and narrow it again.
  fs::permissions(path, fs::perms::all);
  EXPECT_EQ(NSTemporaryDirectory(), path.native());
  EXPECT_EQ(fs::status(path).permissions(), fs::perms::owner_all);

  const test::ScratchFolder elsewhere;
  fs::remove_all(path);
  fs::create_directory_symlink(elsewhere.path(), path);
  // A link in the folder's place is refused, even though it leads to a folder of the same user.
  EXPECT_FALSE(NSTemporaryDirectory());
  // This removes the link and not its target, so that a later call in this process can make the
  // folder anew.
  fs::remove(path);
}

// Both processes read, change and write the same file. If those steps were not kept together, one
// would write back an old copy and drop keys of the other, and the count would fall below 25 + 25.
TEST(Preferences, TwoProcessesThatSetDifferentKeysLoseNeither) {
  test::ChildProcess first({test::testProgram("SetPreferences"), "shared", "a", "25"});
  test::ChildProcess second({test::testProgram("SetPreferences"), "shared", "b", "25"});
  EXPECT_EQ(first.wait(), 0);
  EXPECT_EQ(second.wait(), 0);
  EXPECT_EQ(dictionaryWithContentsOfFile(preferencesFile("shared.plist"))->count(), 50U);
}

TEST(Preferences, AnIdentifierStaysInsideTheFolder) {
  CFPreferencesSetAppValue("key", "value", "../../out");
  // With the slashes escaped, the dots are part of one plain file name and no longer climb out of
  // the folder.
  EXPECT_TRUE(fs::exists(preferencesFile("..%2F..%2Fout.plist")));
}

TEST(Preferences, EveryIdentifierHasAFileOfItsOwn) {
  // An identifier that a file name spells keeps the file that it always had. Any other (a lone
  // surrogate that stands for no byte, or escaped bytes that spell another identifier) spells out
  // its lone surrogates.
  const struct {
    Ref<NSString> identifier;
    const char* file;
  } cases[] = {
      {"id\uFFFD", "id%EF%BF%BD.plist"},
      {endingIn("id", 0xD800), "id%uD800.plist"},
      {"id%uD800", "id%25uD800.plist"},
      {endingIn("id", 0xDC80), "id%80.plist"},
      {"idé", "id%C3%A9.plist"},
      {make<NSString>(std::u16string{u'i', u'd', 0xDCC3, 0xDCA9}), "id%uDCC3%uDCA9.plist"},
      {endingIn("id/", 0xDFFF), "id%2F%uDFFF.plist"},
  };
  // All values are stored before the first is read back. If two identifiers shared a file, the
  // later number would replace the earlier one and the second loop would see it.
  for (NSInteger index = 0; const auto& test : cases) {
    CFPreferencesSetAppValue("index", NSNumber::numberWithInteger(index++), test.identifier);
  }
  for (NSInteger index = 0; const auto& [identifier, file] : cases) {
    SCOPED_TRACE(file);
    EXPECT_TRUE(CFPreferencesAppSynchronize(identifier));
    EXPECT_EQUAL_OBJECTS(CFPreferencesCopyAppValue("index", identifier),
                         NSNumber::numberWithInteger(index++));
    EXPECT_TRUE(fs::exists(preferencesFile(file)));
  }
}

TEST(Preferences, WhatCannotBeWrittenStillHoldsAndBlocksNothingElse) {
  (FullDisk(), CFPreferencesSetAppValue("late", "1", "planner"));
  // The failed write keeps its value in memory, where this process still finds it.
  EXPECT_EQ(CFPreferencesCopyAppValue("late", "planner"), "1");
  CFPreferencesSetAppValue("odd", NSArray::array({NSNull::null()}), "planner");
  // A property list cannot hold a null, so this reports failure. The value that waited from the
  // full disk is written all the same, as the next check shows.
  EXPECT_FALSE(CFPreferencesAppSynchronize("planner"));
  EXPECT_EQUAL_OBJECTS(dictionaryWithContentsOfFile(preferencesFile("planner.plist")),
                       NSDictionary::dictionary({{"late", "1"}}));
}

TEST(Preferences, AFileThatHoldsNoDictionaryIsKeptBeforeItIsWrittenOver) {
  constexpr int kNames = 100;  // ".damaged", then ".damaged-2" to ".damaged-100".
  const std::string cutShort =
      R"(<?xml version="1.0"?><plist version="1.0"><dict><key>Theme</key><string>Da)";
  // This is a complete property list, but its root is an array and not a dictionary.
  const std::string listed = "<plist><array><string>Dark</string></array></plist>";
  std::string sameSize = cutShort;  // Read up to its last byte before it is found to differ.
  sameSize.back() = 'X';
  const std::string large(100'000, 'x');  // Longer than what is read of a copy at a time.
  std::string largeSameSize = large;
  largeSameSize.back() = 'X';
  const struct {
    std::string identifier;
    std::vector<std::string> taken;   // What the first names beside the file hold already.
    bool isTakenByLinks;              // Each of them then a link to a file that holds it.
    std::vector<std::string> before;  // What another program writes over the file, if anything,
                                      // before each change.
    std::vector<std::string> copies;  // What the names after the taken ones hold at the end.
    std::ptrdiff_t lines;             // Lines of the log that name the file.
    const char* said;                 // In one of them.
  } cases[] = {
      {"cut-short", {}, false, {cutShort, ""}, {cutShort}, 1, "is kept in"},
      {"listed", {"older"}, false, {listed, ""}, {listed}, 1, "is kept in"},
      {"rewritten", {}, false, {cutShort, cutShort, cutShort, cutShort}, {cutShort}, 1, "is kept in"},
      {"alternating", {}, false, {cutShort, listed, cutShort, listed}, {cutShort, listed}, 2, "is kept in"},
      {"kept-by-an-earlier-run", {cutShort}, false, {cutShort, cutShort}, {}, 0, nullptr},
      {"large", {largeSameSize}, false, {large, large}, {large}, 1, "is kept in"},
      {"linked", {cutShort}, true, {cutShort, cutShort}, {cutShort}, 1, "is kept in"},
      {"crowded", std::vector(kNames, sameSize), false, {cutShort, listed, cutShort}, {}, 1, "is not kept"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.identifier);
    const std::string file = preferencesFile(test.identifier + ".plist");
    // Copy 1 has no number: 1 gives ".damaged" and 2 gives ".damaged-2".
    const auto name = [&](std::size_t copy) {
      return file + (copy == 1 ? ".damaged" : ".damaged-" + std::to_string(copy));
    };
    fs::create_directories(fs::path(file).parent_path());
    for (std::size_t copy = 1; const std::string& content : test.taken) {
      const std::string held = test.isTakenByLinks ? file + ".elsewhere" + std::to_string(copy) : name(copy);
      std::ofstream(held) << content;
      if (test.isTakenByLinks) fs::create_symlink(held, name(copy));
      ++copy;
    }

    const test::CapturedLog log;
    Ref<NSMutableDictionary> written = NSMutableDictionary::dictionary();
    for (std::size_t change = 0; change < test.before.size(); ++change) {
      if (!test.before[change].empty()) {
        // The stream is a temporary, so its bytes are in the file before the next change is made.
        std::ofstream(file) << test.before[change];
        written = NSMutableDictionary::dictionary();  // Another program's bytes hold no earlier change.
      }
      const std::string key = "change " + std::to_string(change);
      written->setObject("1", key);
      CFPreferencesSetAppValue(key, "1", test.identifier);
      // Setting a value succeeds even where no copy could be kept.
      EXPECT_TRUE(CFPreferencesAppSynchronize(test.identifier)) << key;
      // An empty entry in the table leaves the file alone, so the earlier change must still be
      // there beside the new one.
      EXPECT_EQUAL_OBJECTS(dictionaryWithContentsOfFile(file), written);
    }

    for (std::size_t copy = 1; copy <= test.taken.size(); ++copy) {
      // Names that were taken keep their content; for links this reads the file behind them.
      EXPECT_EQ(test::contentsOfFile(name(copy)), test.taken[copy - 1]);
    }
    const std::size_t firstCopy = test.taken.size() + 1;
    for (std::size_t copy = 0; copy < test.copies.size(); ++copy) {
      EXPECT_EQ(test::contentsOfFile(name(firstCopy + copy)), test.copies[copy]);
      EXPECT_EQ(fs::status(name(firstCopy + copy)).permissions(),
                fs::perms::owner_read | fs::perms::owner_write);
      EXPECT_TRUE(log.contains(name(firstCopy + copy)));
    }
    // The next name must be free, which shows that no copy too many was made. In the crowded case
    // that is ".damaged-101".
    EXPECT_FALSE(fs::exists(name(firstCopy + test.copies.size())));
    const auto entries = log.entries();
    // The names of the copies begin with the file's own path, so lines about them are counted here
    // too.
    const auto lines = std::ranges::count_if(
        entries, [&](const std::string& entry) { return entry.find(file) != std::string::npos; });
    EXPECT_EQ(lines, test.lines);
    if (test.said) {
      EXPECT_TRUE(log.contains(test.said));
    }
  }
}

TEST(Preferences, LaterEditsDoNotReachAStoredValue) {
  const auto inner = NSMutableArray::array({"a"});
  CFPreferencesSetAppValue("nested", NSArray::array({inner}), "editor");
  // The array is changed inside another one, so copying only the outer array would let this edit
  // through.
  inner->addObject("b");
  EXPECT_EQUAL_OBJECTS(CFPreferencesCopyAppValue("nested", "editor"),
                       NSArray::array({NSArray::array({"a"})}));
}

TEST(NSUserDefaults, LooksInItsOwnThenSuiteThenSharedPreferences) {
  NSUserDefaults defaults;
  defaults.addSuiteNamed("suite");
  CFPreferencesSetAppValue("layered", "shared", NSGlobalDomain);
  EXPECT_EQ(defaults.stringForKey("layered"), "shared");
  CFPreferencesSetAppValue("layered", "YES", "suite");
  // The text "YES" counts as true.
  EXPECT_TRUE(defaults.boolForKey("layered"));
  defaults.setBool(false, "layered");
  // The false in its own preferences must win over the suite's YES, so a value counts by being
  // present, not by being true.
  EXPECT_FALSE(defaults.boolForKey("layered"));
}

TEST(NSBundle, FindsTextsInTheUsersLanguage) {
  const test::ScratchFolder folder;
  // A folder without an Info.plist is no bundle.
  EXPECT_FALSE(NSBundle::bundleWithPath(folder.path()));
  folder.write("Info.plist", "<plist><dict/></plist>");
  // The entry inside the comment must be skipped, so looking up "a" below gives back the key
  // itself.
  folder.write("Resources/Days.strings", R"(/* "a" = "b"; */ "Today" = "Now"; // more)");
  // The second entry breaks off, yet the one before it must still be usable.
  folder.write("Resources/de/Days.strings", R"("Today" = "\"Heute\"\n"; "broken" = )");
  const auto bundle = NSBundle::bundleWithPath(folder.path());
  EXPECT_EQ(bundle->localizedStringForKey("Today", "", "Days"), "Now");
  EXPECT_EQ(bundle->localizedStringForKey("a", "", "Days"), "a");
  const test::ScopedVariable austrian("LANG", "de_AT.UTF-8");
  // Austrian German falls back to the "de" folder. The same bundle gave "Now" before, so the
  // language is chosen at each lookup and not when the bundle is opened.
  EXPECT_EQ(bundle->localizedStringForKey("Today", "", "Days"), "\"Heute\"\n");
}

}  // namespace
}  // namespace zv

/*
 * Exercises ZVLoginItemHelper on real desktop entries in the autostart folder of the user's
 * configuration, and on a system-wide folder that XDG_CONFIG_DIRS moves into a scratch folder. The
 * fixture links the configuration into the scratch folder, so tests write, inspect and delete
 * entries through short relative paths. Where starting matters, an entry is validated and launched
 * with the desktop's tools, and the started script reports its path and arguments through a file
 * that the test polls. The last test instead compares the output of a separate program.
 */
#include <gmock/gmock.h>

#include "Tests/Support/ChildProcess.h"
#include "Tests/Support/Testing.h"
#include "ZVFoundation/Platform/Files/UserFolders.h"
#include "ZVFoundation/Platform/Formats/NSPropertyListSerialization.h"
#include "ZVFoundation/Source/System/ZVLoginItemHelper.h"

namespace zv {
namespace {

namespace fs = std::filesystem;
using Helper = ZVLoginItemHelper;
using ::testing::HasSubstr;

class LoginItems : public ::testing::Test {
 protected:
  /// The user's configuration is reached as "user" in the scratch folder.
  LoginItems() {
    const std::string configuration = userConfigDirectory()->fileSystemRepresentation();
    // The target has to exist before anything is reached through the link, because a dangling link
    // would make paths below "user" fail.
    fs::create_directories(configuration);
    fs::create_directory_symlink(configuration, folder / "user");
  }
  // The link leads out of the scratch folder, so deleting that folder alone would leave entries
  // behind for the next test. This also removes a plain file that stands in the folder's place.
  ~LoginItems() override { fs::remove_all(folder / "user/autostart"); }

  /// A program that writes its own path and its arguments into the file "started".
  std::string program(const std::string& name) const {
    // The shell's printf repeats its format for each argument: a program /p started with the
    // argument /d writes "/p|/d|".
    const std::string path =
        folder.write(name, "#!/bin/sh\nprintf '%s|' \"$0\" \"$@\" >'" + folder / "started" + "'\n");
    fs::permissions(path, fs::perms::owner_all);
    return path;
  }

  std::string onlyEntry() const {
    // The empty braces are the end iterator. If the folder is empty, the expectation below records
    // a failure but goes on, and at(0) then throws instead of reading past the end.
    const std::vector<fs::path> entries(fs::directory_iterator(folder / "user/autostart"), {});
    EXPECT_EQ(entries.size(), 1U);
    return entries.at(0);
  }

  /// Validates and starts the entry with the desktop's own tools.
  void expectEntryStarts(const std::string& command) const {
    const auto validation = test::runCommand({"desktop-file-validate", onlyEntry()});
    EXPECT_EQ(validation.status, 0);
    EXPECT_EQ(validation.output, "");

    // Output of an earlier launch would otherwise satisfy the wait below at once.
    fs::remove(folder / "started");
    const auto launch = test::runCommand({"gio", "launch", onlyEntry()}, "",
                                         {"PATH=" + folder / "bin" + ":" + std::getenv("PATH")});
    ASSERT_EQ(launch.status, 0) << launch.errors;
    // The launcher may return before the script has written, so the test waits for the closing
    // bar.
    ASSERT_TRUE(test::runUntil([&] { return test::contentsOfFile(folder / "started").ends_with('|'); }));
    EXPECT_EQ(test::contentsOfFile(folder / "started"), command);
  }

  void writeEntry(const std::string& name, const std::string& keys) const {
    folder.write(name, "[Desktop Entry]\nType=Application\nName=Other\n" + keys + "\n");
  }

  // Must stay declared before the variable below, whose value is a path inside this folder;
  // members are built in order of declaration.
  const test::ScratchFolder folder;
  const test::ScopedVariable system{"XDG_CONFIG_DIRS", (folder / "system").c_str()};
};

TEST_F(LoginItems, TheDesktopStartsAProgramWhateverItsPathHolds) {
  // Each name would break a different layer if it were written as it stands. "%f" is a field code
  // in an Exec line, "$HOME" and the backquotes mean something to a shell, and the name with line
  // breaks would add a second Exec key. The last one is not valid UTF-8, which is why strings are
  // made from file system bytes.
  for (const std::string name : {"planner", " two  words ", "\"a\\b\" 'c'", "$HOME `id` $(id);&", "100%f",
                                 "a=b", "Plän 予定", "line\nExec=false\n", "tab\t\x01", "latin\xE9"}) {
    SCOPED_TRACE(name);
    const std::string path = program(name);
    ASSERT_TRUE(Helper::addLoginItem(NSString::stringWithFileSystemBytes(path), false));
    expectEntryStarts(path + "|");
    EXPECT_TRUE(Helper::isNameInLoginItem(NSString::stringWithFileSystemBytes(name)));
    ASSERT_TRUE(Helper::removeLoginItem(NSString::stringWithFileSystemBytes(name)));
    EXPECT_TRUE(fs::is_empty(folder / "user/autostart"));
  }
}

TEST_F(LoginItems, ADocumentIsHandedToTheDesktop) {
  const std::string opener = program("bin/xdg-open");
  // Both the space and the percent sign have a meaning in an Exec line, so they must be escaped
  // for the document to arrive as one argument.
  const std::string document = folder.write("50% done.txt");
  ASSERT_TRUE(Helper::addLoginItem(document, false));
  expectEntryStarts(opener + "|" + document + "|");
}

TEST_F(LoginItems, ABundleRunsItsProgramAndAnswersToBothNames) {
  const std::string inner = program("Planner.app/planner");
  writeToFile(NSDictionary::dictionary({{"CFBundleExecutable", "planner"}}),
              folder / "Planner.app/Info.plist", false);
  ASSERT_TRUE(Helper::addLoginItem(folder / "Planner.app", false));
  expectEntryStarts(inner + "|");
  // Added only now, because the launch above insists on a single entry. It also shows that a plain
  // program does not answer to its name with ".app" appended.
  ASSERT_TRUE(Helper::addLoginItem(program("Notes"), false));

  EXPECT_TRUE(Helper::isNameInLoginItem("Planner"));
  EXPECT_TRUE(Helper::isNameInLoginItem("Planner.app"));
  EXPECT_FALSE(Helper::isNameInLoginItem("Plan"));
  EXPECT_FALSE(Helper::isNameInLoginItem("Notes.app"));
}

TEST_F(LoginItems, AddingAgainReplacesTheEntryAndHidingLeavesItOn) {
  const std::string path = program("planner");
  ASSERT_TRUE(Helper::addLoginItem(path, false));
  ASSERT_TRUE(Helper::addLoginItem(path, true));
  EXPECT_THAT(test::contentsOfFile(onlyEntry()), HasSubstr("\nX-ZVFoundation-Hide=true\n"));
  // In a desktop entry, Hidden=true means that the entry counts as deleted. The wish to hide is
  // therefore kept under a key of its own, or the item would no longer start.
  EXPECT_THAT(test::contentsOfFile(onlyEntry()), ::testing::Not(HasSubstr("\nHidden")));
}

TEST_F(LoginItems, RemovalTakesTheFirstItemThatStillResolves) {
  // The folders are added in reverse alphabetical order, so that order of addition and order by
  // path give different results. With "gone" unresolvable, three removals take d, c and b. That
  // leaves a, as deleting its program below confirms.
  for (const char* name : {"gone/planner", "d/planner", "c/planner", "b/planner", "a/planner"}) {
    ASSERT_TRUE(Helper::addLoginItem(program(name), false));
  }
  fs::remove(folder / "gone/planner");
  EXPECT_FALSE(Helper::removeLoginItem("notes"));
  for (int round = 0; round < 3; ++round) EXPECT_TRUE(Helper::removeLoginItem("planner"));

  EXPECT_TRUE(Helper::isNameInLoginItem("planner"));
  fs::remove(folder / "a/planner");
  EXPECT_FALSE(Helper::isNameInLoginItem("planner"));
  EXPECT_FALSE(Helper::removeLoginItem("planner"));
}

TEST_F(LoginItems, EntriesOfOtherProgramsAreFoundUnlessTheyAreOff) {
  writeEntry("user/autostart/a.desktop", "Exec=\"" + program("my notes") + "\" --tray %U");
  // The item's name is "sleep": the env command and the assignment in front of the real program
  // are passed over.
  writeEntry("user/autostart/b.desktop", "Exec=env MODE=quiet sleep 1");
  // This entry is switched off and the next has the wrong suffix, so neither may answer to "cat".
  // The two malformed ones after them must not keep the good entries from being found.
  writeEntry("user/autostart/c.desktop", "Exec=cat\nHidden=true");
  writeEntry("user/autostart/d.desktop.bak", "Exec=cat");
  writeEntry("user/autostart/e.desktop", "Exec=\"unclosed");
  folder.write("user/autostart/f.desktop", "\xFF no entry");

  EXPECT_TRUE(Helper::isNameInLoginItem("my notes"));
  EXPECT_FALSE(Helper::isNameInLoginItem("cat"));
  EXPECT_TRUE(Helper::removeLoginItem("sleep"));
  EXPECT_FALSE(fs::exists(folder / "user/autostart/b.desktop"));
}

TEST_F(LoginItems, AnEntryOfTheSystemIsSwitchedOffForTheUserAlone) {
  writeEntry("system/autostart/agent.desktop", "Exec=sleep 1");
  const std::string original = test::contentsOfFile(folder / "system/autostart/agent.desktop");

  EXPECT_TRUE(Helper::removeLoginItem("sleep"));
  EXPECT_FALSE(Helper::isNameInLoginItem("sleep"));
  // A file in the user's autostart folder overrides the system's file of the same name. Removal
  // thus leaves exactly one entry there, which must itself be valid.
  EXPECT_EQ(test::runCommand({"desktop-file-validate", onlyEntry()}).status, 0);
  EXPECT_EQ(test::contentsOfFile(folder / "system/autostart/agent.desktop"), original);
}

TEST_F(LoginItems, FailuresGiveFalse) {
  EXPECT_FALSE(Helper::addLoginItem(folder / "missing", false));
  EXPECT_FALSE(Helper::addLoginItem("", false));
  EXPECT_FALSE(Helper::addLoginItem(nullptr, false));
  EXPECT_FALSE(Helper::isNameInLoginItem(nullptr));
  EXPECT_FALSE(Helper::removeLoginItem(nullptr));
  folder.write("user/autostart", "a file in the folder's place");
  EXPECT_FALSE(Helper::addLoginItem(program("planner"), false));
}

TEST_F(LoginItems, AnOlderSystemIsSentEscapedScripts) {
  const auto line = [](const std::string& command, const char* answer) {
    return "tell application \"System Events\"\r" + command + "\rend tell -> " + answer + "\n";
  };
  const std::string add = "make new login item at end of login items with properties ";
  // A backslash becomes two and a quote gains one, so the path /a\"b%@ is sent as /a\\\"b%@, with
  // "%@" not treated as a format. Without the escape in the last script, the quote after x would
  // end the string and the rest would run as script.
  EXPECT_EQ(test::runCommand({test::testProgram("ScriptedLoginItems")}).output,
            "false\nfalse\nfalse\n" + line(add + R"({path:"/a\\\"b%@", hidden:YES})", "true") +
                line(add + R"({path:"/b", hidden:NO})", "true") + line("get name of login items", "true") +
                line("get name of login items", "false") + line(R"(delete login item "x\" & quit")", "true"));
}

}  // namespace
}  // namespace zv

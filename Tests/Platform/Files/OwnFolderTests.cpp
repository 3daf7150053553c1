#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sched.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <thread>
#include <tuple>

#include "Tests/Support/CancellableWork.h"
#include "Tests/Support/PrivateMounts.h"
#include "Tests/Support/ResourceLimits.h"
#include "Tests/Support/Testing.h"
#include "Tests/Support/ThreadEndings.h"
#include "Tests/Support/Transfers.h"
#include "Tests/Support/Waiting.h"
#include "ZVFoundation/Platform/Files/Preferences.h"
#include "ZVFoundation/Platform/Files/Private/OwnFolders.h"
#include "ZVFoundation/Platform/Files/UserFolders.h"
#include "ZVFoundation/Platform/Formats/NSPropertyListSerialization.h"
#include "ZVFoundation/Platform/Security/Private/KnownHost.h"
#include "ZVFoundation/Platform/Security/SecTrust.h"
#include "ZVFoundation/Source/Network/ZVCURL.h"

namespace zv {
namespace {

namespace fs = std::filesystem;

/// A user other than root, whether or not the system names one.
constexpr uid_t kAnotherUser = 65534;
/// The user, with a group of the same number, when a case is read by a process that is not root.
constexpr uid_t kUserWhoIsNotRoot = 4242;
/// A group that is no one's own.
constexpr gid_t kSharedGroup = 4343;
/// A group that is no one's primary group and names no member.
constexpr gid_t kGroupOfNoOne = 4444;
/// A group that is no one's primary group and names the user who is not root alone.
constexpr gid_t kGroupThatNamesTheUser = 4545;
/// A group that the list of groups does not hold.
constexpr gid_t kUnlistedGroup = 4646;

enum class Owner { user, root, anotherUser };

/// The group of a folder and of what it holds: its owner's own, or one that is not its owner's
/// primary group. Who else has the owner's own, and whom it names, is up to `UserLists`.
enum class Group { unchanged, ownersAlone, shared, ofNoOne, namingTheUser, unlisted };

/// What stands in the place of the library's folder, and what the library must make of it.
struct Situation {
  const char* name = nullptr;
  /// Whose link leads from the place to the folder; none when the folder itself is there.
  std::optional<Owner> link = std::nullopt;
  Owner folderOwner = Owner::user;
  mode_t mode = S_IRWXU;
  /// Of the folders inside it, and of the files.
  mode_t innerMode = S_IRWXU;
  mode_t fileMode = S_IRUSR | S_IWUSR | S_IRGRP | S_IROTH;
  /// Whose the files are, when not the folder's owner's.
  std::optional<Owner> fileOwner = std::nullopt;
  Group group = Group::unchanged;
  /// Read and written by a process that is not root, as the user `kUserWhoIsNotRoot`; the folders
  /// are still put in place by root.
  bool isUserNotRoot = false;
  /// The folder's owner owns the XDG folder that holds it and the home too, as where root was given
  /// a user's home.
  bool ownsBase = false;
  bool isReadOnlyMount = false;
  /// Whether what was kept there is read, or refused without trusting more; and whether a change
  /// can be written there.
  bool reads = false;
  bool writes = false;
};

uid_t uidOf(Owner owner, const Situation& situation) {
  switch (owner) {
    case Owner::user:
      return situation.isUserNotRoot ? kUserWhoIsNotRoot : geteuid();
    case Owner::root:
      return 0;
    case Owner::anotherUser:
      return kAnotherUser;
  }
  return kAnotherUser;
}

/// The group of what `uid` owns in the situation.
gid_t gidOf(uid_t uid, const Situation& situation) {
  switch (situation.group) {
    case Group::shared:
      return kSharedGroup;
    case Group::ofNoOne:
      return kGroupOfNoOne;
    case Group::namingTheUser:
      return kGroupThatNamesTheUser;
    case Group::unlisted:
      return kUnlistedGroup;
    case Group::unchanged:
    case Group::ownersAlone:
      return uid;
  }
  return uid;
}

void changeOwner(const fs::path& path, Owner owner, const Situation& situation) {
  const uid_t uid = uidOf(owner, situation);
  const gid_t gid = gidOf(uid, situation);
  if (uid == geteuid() && gid == uid) return;
  ASSERT_EQ(lchown(path.c_str(), uid, gid), 0) << path;
}

/// Makes the process one of a user who is not root, with no other group, for as long as it lives.
/// The saved user stays root, so that root may take its place again.
class AsUserWhoIsNotRoot {
 public:
  AsUserWhoIsNotRoot() {
    _groups.resize(static_cast<std::size_t>(std::max(getgroups(0, nullptr), 0)));
    _groups.resize(
        static_cast<std::size_t>(std::max(getgroups(static_cast<int>(_groups.size()), _groups.data()), 0)));
    EXPECT_EQ(setgroups(0, nullptr), 0);
    EXPECT_EQ(setresgid(kUserWhoIsNotRoot, kUserWhoIsNotRoot, 0), 0);
    EXPECT_EQ(setresuid(kUserWhoIsNotRoot, kUserWhoIsNotRoot, 0), 0);
  }
  AsUserWhoIsNotRoot(const AsUserWhoIsNotRoot&) = delete;
  AsUserWhoIsNotRoot& operator=(const AsUserWhoIsNotRoot&) = delete;
  ~AsUserWhoIsNotRoot() {
    EXPECT_EQ(setresuid(0, 0, 0), 0);
    EXPECT_EQ(setresgid(0, 0, 0), 0);
    EXPECT_EQ(setgroups(_groups.size(), _groups.data()), 0);
  }

 private:
  std::vector<gid_t> _groups;
};

/// Lets every user read the file at `path`, as the system's lists are; gives the path.
const std::string& readableByAll(const std::string& path) {
  chmod(path.c_str(), 0644);
  return path;
}

/// Puts, for as long as it lives, user and group lists of its own in the place of the system's, in
/// the caller's mount namespace: root, the user who is not root and another user, each with a
/// group of their own, whose members are `ownMembers`; a group that they share; a group of no
/// member; and one that names the user who is not root alone. Another user's primary group is
/// `anothersGroup`. `moreUsers` users follow, each with a group of their own, so that a walk of all
/// users takes long; the other user comes after them when `listsAnotherLast`. Without
/// `listsTheUser`, the user who is not root is not in the list of users.
class UserLists {
 public:
  explicit UserLists(const std::string& ownMembers, gid_t anothersGroup = kAnotherUser, int moreUsers = 0,
                     bool listsTheUser = true, bool listsAnotherLast = false)
      : _users(
            _folder.write("passwd", usersListed(anothersGroup, moreUsers, listsTheUser, listsAnotherLast))),
        _groups(_folder.write("group", "root:x:0:" + ownMembers + "\nuser:x:4242:" + ownMembers +
                                           "\nanother:x:65534:\nshared:x:4343:root,user,another\n"
                                           "empty:x:4444:\nlisted:x:4545:user\n")),
        _usersMount(readableByAll(_users), "/etc/passwd", true),
        _groupsMount(readableByAll(_groups), "/etc/group", true) {}

  /// Where the list of users lies, as the descriptors that read it name it.
  const std::string& users() const { return _users; }

 private:
  static std::string usersListed(gid_t anothersGroup, int moreUsers, bool listsTheUser,
                                 bool listsAnotherLast) {
    const std::string another =
        "another:x:65534:" + std::to_string(anothersGroup) + "::/nonexistent:/bin/sh\n";
    return std::string("root:x:0:0::/root:/bin/sh\n") +
           (listsTheUser ? "user:x:4242:4242::/nonexistent:/bin/sh\n" : "") +
           (listsAnotherLast ? "" : another) + usersOfTheirOwnGroups(moreUsers) +
           (listsAnotherLast ? another : "");
  }

  static std::string usersOfTheirOwnGroups(int count) {
    constexpr int kFirst = 100000;
    std::string users;
    for (int id = kFirst; id < kFirst + count; ++id) {
      users +=
          "u" + std::to_string(id) + ":x:" + std::to_string(id) + ':' + std::to_string(id) + "::/:/bin/sh\n";
    }
    return users;
  }

  test::ScratchFolder _folder;
  std::string _users;
  std::string _groups;
  test::BindMount _usersMount;
  test::BindMount _groupsMount;
};

/// Puts settings of the name service of its own in the place of the system's, in the caller's mount
/// namespace, for as long as it lives: users and groups come from `sources`, as "files systemd".
class NameServiceSources {
 public:
  explicit NameServiceSources(const std::string& sources)
      : _settings(_folder.write("nsswitch.conf", "passwd: " + sources + "\ngroup: " + sources + "\n")),
        _mount(readableByAll(_settings), "/etc/nsswitch.conf", true) {}

 private:
  test::ScratchFolder _folder;
  std::string _settings;
  test::BindMount _mount;
};

/// Puts a folder of the situation's making in the place of the library's own, with what `store`
/// puts in it, and puts the library's folder back when it ends.
class FolderInPlace {
 public:
  FolderInPlace(const fs::path& place, const Situation& situation,
                const std::function<void(const fs::path&)>& store)
      : _place(place),
        _aside(place.native() + ".aside"),
        _folder(situation.link ? fs::path(_elsewhere.path()) / "ZVFoundation" : place),
        _base(place.parent_path()),
        _baseOwner(fs::exists(_base) ? ownerOf(_base) : geteuid()),
        _home(std::getenv("HOME")),
        _homeOwner(ownerOf(_home)) {
    std::error_code missing;
    fs::rename(_place, _aside, missing);
    // So that a user who is not root may reach the folder that a link leads to.
    chmod(_elsewhere.path().c_str(), 0711);
    fs::create_directory(_folder);
    store(_folder);
    for (const auto& entry : fs::recursive_directory_iterator(_folder)) {
      chmod(entry.path().c_str(), entry.is_directory() ? situation.innerMode : situation.fileMode);
      changeOwner(
          entry.path(),
          entry.is_directory() ? situation.folderOwner : situation.fileOwner.value_or(situation.folderOwner),
          situation);
    }
    chmod(_folder.c_str(), situation.mode);
    changeOwner(_folder, situation.folderOwner, situation);
    if (situation.link) {
      fs::create_directory_symlink(_folder, _place);
      changeOwner(_place, *situation.link, situation);
    }
    if (situation.ownsBase) {
      for (const fs::path& folder : {_base, _home}) {
        EXPECT_EQ(chown(folder.c_str(), uidOf(situation.folderOwner, situation), -1), 0) << folder;
      }
    }
    if (situation.isReadOnlyMount) _mount.emplace(_folder, _folder);
    _modes = modes();
  }
  FolderInPlace(const FolderInPlace&) = delete;
  FolderInPlace& operator=(const FolderInPlace&) = delete;
  ~FolderInPlace() {
    _mount.reset();
    std::error_code ignored;
    chown(_base.c_str(), _baseOwner, -1);
    chown(_home.c_str(), _homeOwner, -1);
    fs::remove_all(_place, ignored);
    fs::remove_all(_folder, ignored);
    fs::rename(_aside, _place, ignored);
  }

  /// Where what is kept there lies.
  const fs::path& folder() const { return _folder; }

  /// True when no folder in it has another mode than it had when it was put in place.
  bool hasModesAsMade() const { return modes() == _modes; }

 private:
  static uid_t ownerOf(const fs::path& path) {
    struct stat status{};
    stat(path.c_str(), &status);
    return status.st_uid;
  }

  std::map<fs::path, fs::perms> modes() const {
    std::map<fs::path, fs::perms> modes{{_folder, fs::status(_folder).permissions()}};
    for (const auto& entry : fs::recursive_directory_iterator(_folder)) {
      if (entry.is_directory()) modes.emplace(entry.path(), entry.status().permissions());
    }
    return modes;
  }

  test::ScratchFolder _elsewhere;
  fs::path _place;
  fs::path _aside;
  fs::path _folder;
  fs::path _base;
  uid_t _baseOwner;
  fs::path _home;
  uid_t _homeOwner;
  std::optional<test::BindMount> _mount;
  std::map<fs::path, fs::perms> _modes;
};

fs::path under(const Ref<NSString>& base) {
  return fs::path(base->fileSystemRepresentation()) / "ZVFoundation";
}

void write(const fs::path& file, std::string_view content) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << content;
}

std::string pemFileName(const test::Certificate& certificate) {
  return test::toSecCertificate(certificate)->fingerprint()->UTF8String() + ".pem";
}

/// Authorities and certificates that every case may use: one authority that only the user trusts,
/// and one that the system trusts, whose first server certificate the user distrusts.
struct Authorities {
  test::CertificateAuthority user;
  test::Certificate server = user.issue();
  test::CertificateAuthority system;
  test::Certificate distrusted = system.issue();
  test::Certificate another = system.issue();
};

const Authorities& authorities() {
  static const Authorities all;
  return all;
}

SecTrustResultType verdictOn(const test::Certificate& certificate) {
  return SecTrust::evaluate(NSArray::array({test::toSecCertificate(certificate)}), "localhost")->result();
}

/// A key of the type "t" with the content "one", which is "AAAAAXRvbmU=" in base 64, and another.
const std::string kKnownKey("\0\0\0\1tone", 8);
const std::string kChangedKey("\0\0\0\1ttwo", 8);

/// Each use of a folder of the library's own: what the user keeps there, how it is read, and how it
/// is written. `tag` names the case, so that no case finds what another left in the library's
/// memory.
struct Use {
  const char* name;
  std::function<fs::path()> place;
  std::function<void(const fs::path& folder, const std::string& tag)> store;
  /// Reads, and checks that what was stored is seen when `reads`, and otherwise that the answer
  /// trusts nothing more. Changes nothing. Null for a use that only writes.
  std::function<void(bool reads, const std::string& tag)> read;
  /// Writes, and checks that the change reached the folder when `writes`, and nothing otherwise.
  std::function<void(const Situation&, const fs::path& folder, const std::string& tag)> write;
  /// Where `read` cannot tell a refused list from a missing one: checks that what was refused still
  /// decides against all that it could have named. It may make the folders that are missing.
  std::function<void()> refusedDecides = nullptr;
};

const Use kUses[] = {
    {"the temporary folder", [] { return under(userCacheDirectory()); },
     [](const fs::path&, const std::string&) {}, nullptr,
     [](const Situation& situation, const fs::path& folder, const std::string&) {
       EXPECT_EQ(static_cast<bool>(NSTemporaryDirectory()), situation.writes);
       EXPECT_EQ(fs::exists(folder / "TemporaryItems"), situation.writes);
     }},
    {"preferences", [] { return under(userConfigDirectory()); },
     [](const fs::path& folder, const std::string& tag) {
       const auto stored = NSDictionary::dictionary({{"proxy", "stored"}});
       write(folder / "Preferences" / (tag + ".plist"),
             NSPropertyListSerialization::dataFromPropertyList(stored)->view());
     },
     [](bool reads, const std::string& tag) {
       const Ref<NSObject> value = CFPreferencesCopyAppValue("proxy", tag);
       if (reads) {
         EXPECT_EQUAL_OBJECTS(value, "stored");
       } else {
         EXPECT_FALSE(value);
       }
       EXPECT_EQ(CFPreferencesAppSynchronize(tag), reads);
     },
     [](const Situation& situation, const fs::path& folder, const std::string& tag) {
       CFPreferencesSetAppValue("own", "1", tag);
       EXPECT_EQ(CFPreferencesAppSynchronize(tag), situation.writes);
       const auto file = dictionaryWithContentsOfFile((folder / "Preferences" / (tag + ".plist")).native());
       EXPECT_EQ(file->objectForKey("own") != nullptr, situation.writes);
       EXPECT_EQUAL_OBJECTS(file->objectForKey("proxy"), "stored");
     }},
    {"trusted certificates", [] { return under(userDataDirectory()); },
     [](const fs::path& folder, const std::string&) {
       write(folder / "Certificates/Trusted/root.pem", authorities().user.root().pem);
     },
     [](bool reads, const std::string&) {
       if (reads) {
         EXPECT_EQ(verdictOn(authorities().server), kSecTrustResultProceed);
       } else {
         EXPECT_NE(verdictOn(authorities().server), kSecTrustResultProceed);
       }
     },
     [](const Situation& situation, const fs::path& folder, const std::string&) {
       EXPECT_EQ(SecCertificateAddToKeychain(test::toSecCertificate(authorities().server)), situation.writes);
       EXPECT_EQ(fs::exists(folder / "Certificates/Stored" / pemFileName(authorities().server)),
                 situation.writes);
     }},
    {"distrusted certificates", [] { return under(userDataDirectory()); },
     [](const fs::path& folder, const std::string&) {
       write(folder / "Certificates/Distrusted/server.pem", authorities().distrusted.pem);
     },
     [](bool reads, const std::string&) {
       const test::ScopedVariable systemRoots("SSL_CERT_FILE", authorities().system.rootPath().c_str());
       EXPECT_EQ(verdictOn(authorities().distrusted), kSecTrustResultDeny);
       // A list that cannot be read could have held any certificate.
       EXPECT_EQ(verdictOn(authorities().another), reads ? kSecTrustResultUnspecified : kSecTrustResultDeny);
     },
     [](const Situation& situation, const fs::path& folder, const std::string&) {
       const auto another = test::toSecCertificate(authorities().another);
       EXPECT_EQ(SecCertificateAddToKeychain(another, CertificateStanding::distrusted), situation.writes);
       EXPECT_EQ(fs::exists(folder / "Certificates/Distrusted" / pemFileName(authorities().another)),
                 situation.writes);
     }},
    {"known hosts", [] { return under(userDataDirectory()); },
     [](const fs::path& folder, const std::string&) {
       write(folder / "known_hosts", "server t AAAAAXRvbmU=\n");
     },
     [](bool reads, const std::string&) {
       // What an SSH library is told to expect.
       const KnownHost server("server", KnownHost::kDefaultPort);
       EXPECT_EQ(test::contentsOfFile(server.pathOfExpectedKeys()).find("AAAAAXRvbmU=") != std::string::npos,
                 reads);
     },
     [](const Situation& situation, const fs::path& folder, const std::string& tag) {
       // Writing closes a folder of the user's that others may write, as for every use, and then
       // reads it.
       const bool isDecided = situation.reads || situation.writes;
       const KnownHost server("server", KnownHost::kDefaultPort);
       EXPECT_FALSE(server.acceptKey(kChangedKey));
       EXPECT_EQ(server.acceptKey(kKnownKey), isDecided);
       // A first key, only where the list was read and names none.
       EXPECT_EQ(KnownHost("first-" + tag, KnownHost::kDefaultPort).acceptKey(kKnownKey), isDecided);
       const std::string list = test::contentsOfFile(folder / "known_hosts");
       // A list of root's is not the user's to add to.
       EXPECT_EQ(list.find("first-" + tag) != std::string::npos,
                 situation.writes && situation.fileOwner != Owner::root);
       EXPECT_NE(list.find("server t AAAAAXRvbmU="), std::string::npos);
     },
     [] { EXPECT_FALSE(KnownHost("server", KnownHost::kDefaultPort).acceptKey(kKnownKey)); }},
};

/// Every line of the log that says that `place` is not read, for `reason` when one is given.
std::size_t refusalsOf(const test::CapturedLog& log, const fs::path& place, std::string_view reason = "") {
  const std::vector<std::string> entries = log.entries();
  const std::string line = place.native() + " is not read" + std::string(reason);
  return std::ranges::count_if(
      entries, [&](const std::string& entry) { return entry.find(line) != std::string::npos; });
}

/// Lets a user who is not root read the system's roots of the cases.
void shareAuthorities() {
  for (const test::CertificateAuthority* authority : {&authorities().user, &authorities().system}) {
    chmod(fs::path(authority->rootPath()).parent_path().c_str(), 0755);
  }
}

void expectEveryUseIn(const Situation& situation) {
  static int cases = 0;
  if (situation.isUserNotRoot) shareAuthorities();
  for (const Use& use : kUses) {
    SCOPED_TRACE(std::string(situation.name) + ", " + use.name);
    const std::string tag = "case-" + std::to_string(++cases);
    const fs::path place = use.place();
    const FolderInPlace inPlace(place, situation, [&](const fs::path& folder) { use.store(folder, tag); });
    std::optional<AsUserWhoIsNotRoot> user;
    if (situation.isUserNotRoot) user.emplace();
    if (use.read) {
      const test::CapturedLog log;
      use.read(situation.reads, tag);
      use.read(situation.reads, tag);
      EXPECT_EQ(refusalsOf(log, place), situation.reads ? 0U : 1U) << ::testing::PrintToString(log.entries());
      EXPECT_TRUE(inPlace.hasModesAsMade());
    }
    use.write(situation, inPlace.folder(), tag);
  }
}

const Use& useNamed(std::string_view name) {
  return *std::ranges::find_if(kUses, [&](const Use& use) { return use.name == name; });
}

/// A reading of one use, with nothing else on the way: whether what was stored for `tag` was read.
/// The system's roots of the cases are to be `SSL_CERT_FILE`.
struct Reading {
  const char* use;
  std::function<bool(const std::string& tag)> read;
};

const Reading kReadings[] = {
    {"preferences",
     [](const std::string& tag) {
       const Ref<NSObject> value = CFPreferencesCopyAppValue("proxy", tag);
       return CFPreferencesAppSynchronize(tag) && value && value->description()->UTF8String() == "stored";
     }},
    {"trusted certificates",
     [](const std::string&) { return verdictOn(authorities().server) == kSecTrustResultProceed; }},
    {"distrusted certificates",
     [](const std::string&) { return verdictOn(authorities().another) == kSecTrustResultUnspecified; }},
    {"known hosts",
     [](const std::string&) {
       const KnownHost server("server", KnownHost::kDefaultPort);
       return test::contentsOfFile(server.pathOfExpectedKeys()).find("AAAAAXRvbmU=") != std::string::npos;
     }},
};

TEST(OwnFolders, WhatTheUserMadeIsReadAndWhatOthersMayWriteIsNot) {
  const Situation situations[] = {
      {.name = "the user's own link", .link = Owner::user, .reads = true, .writes = true},
      {.name = "a folder that anyone may write", .mode = 0777, .reads = false, .writes = true},
      {.name = "folders that others may enter",
       .mode = 0755,
       .innerMode = 0750,
       .reads = true,
       .writes = true},
  };
  for (const Situation& situation : situations) expectEveryUseIn(situation);
}

TEST(OwnFolders, WhatAnotherUserCouldHavePutThereIsNeitherReadNorWritten) {
  if (geteuid() != 0) GTEST_SKIP() << "Only root can make a folder or a link that another user owns";
  const Situation situations[] = {
      {.name = "a link of another user", .link = Owner::anotherUser, .reads = false, .writes = false},
      {.name = "the user's link to another user's folder",
       .link = Owner::user,
       .folderOwner = Owner::anotherUser,
       .mode = 0755,
       .innerMode = 0755,
       .reads = false,
       .writes = false},
      {.name = "another user's folder",
       .folderOwner = Owner::anotherUser,
       .mode = 0755,
       .innerMode = 0755,
       .reads = false,
       .writes = false},
  };
  for (const Situation& situation : situations) expectEveryUseIn(situation);
}

TEST(OwnFolders, AFolderThatMayNotBeWrittenIsStillRead) {
  if (const std::string reason = test::enterOwnMounts(); !reason.empty()) GTEST_SKIP() << reason;
  const Situation situations[] = {
      {.name = "folders on a read-only mount",
       .mode = 0755,
       .innerMode = 0755,
       .isReadOnlyMount = true,
       .reads = true,
       .writes = false},
      // As `sudo -E` leaves it: root, with the home of another user.
      {.name = "the folders of the user whose home root was given",
       .folderOwner = Owner::anotherUser,
       .ownsBase = true,
       .reads = true,
       .writes = false},
  };
  for (const Situation& situation : situations) expectEveryUseIn(situation);
}

TEST(OwnFolders, OneOfTheUsersOwnThatOthersMayEnterIsClosed) {
  const test::CertificateAuthority authority;
  const std::pair<fs::path, std::function<bool()>> uses[] = {
      {under(userCacheDirectory()), [] { return static_cast<bool>(NSTemporaryDirectory()); }},
      {under(userConfigDirectory()),
       [] {
         CFPreferencesSetAppValue("own", "1", "opened");
         return CFPreferencesAppSynchronize("opened");
       }},
      {under(userDataDirectory()),
       [&] { return SecCertificateAddToKeychain(test::toSecCertificate(authority.root())); }},
  };
  for (const auto& [folder, use] : uses) {
    fs::create_directories(folder);
    fs::permissions(folder, fs::perms::all);
    EXPECT_TRUE(use()) << folder;
    EXPECT_EQ(fs::status(folder).permissions(), fs::perms::owner_all) << folder;
  }
}

TEST(OwnFolders, AGroupOfTheOwnersAloneIsNoOtherUser) {
  if (const std::string reason = test::enterOwnMounts(); !reason.empty()) GTEST_SKIP() << reason;
  // As `umask 002` makes them. A group's members are every user whose primary group it is, and
  // every name in its list; it is the owner's alone when it has members, and they are all the owner.
  struct Case {
    Situation situation;
    /// The names in the list of the owner's own group.
    const char* ownMembers = "";
    gid_t anothersGroup = kAnotherUser;
    bool listsTheUser = true;
  };
  const Case cases[] = {
      {{.name = "folders that the user's own group may write", .group = Group::ownersAlone, .reads = true}},
      {{.name = "folders that the user's group may write, which names another member",
        .group = Group::ownersAlone},
       "another"},
      {{.name = "folders that a group the user shares may write", .group = Group::shared}},
      // As where every user's primary group is the same, with no name in its list.
      {{.name = "folders that the user's group may write, which is another user's primary group",
        .group = Group::ownersAlone,
        .isUserNotRoot = true},
       "",
       kUserWhoIsNotRoot},
      // Such groups serve programs that are set to run with them.
      {{.name = "folders that a group of no member may write",
        .group = Group::ofNoOne,
        .isUserNotRoot = true}},
      {{.name = "folders that a group which names the user alone may write",
        .group = Group::namingTheUser,
        .isUserNotRoot = true,
        .reads = true}},
      {{.name = "folders that the user's group may write, which names the user twice",
        .group = Group::ownersAlone,
        .isUserNotRoot = true},
       "user,user"},
      // A look-up that fails may have missed a member.
      {{.name = "folders that a group which the list of groups does not hold may write",
        .group = Group::unlisted,
        .isUserNotRoot = true}},
      {{.name = "folders of a user whom the list of users does not hold, which the user's group may write",
        .group = Group::ownersAlone,
        .isUserNotRoot = true},
       "",
       kAnotherUser,
       false},
  };
  for (Case each : cases) {
    each.situation.mode = 0775;
    each.situation.innerMode = 0775;
    each.situation.fileMode = 0664;
    each.situation.writes = true;
    const UserLists lists(each.ownMembers, each.anothersGroup, 0, each.listsTheUser);
    expectEveryUseIn(each.situation);
  }
}

/// Whether a descriptor of this process has read the list of users at `users` beyond its first
/// blocks, as only a walk of all users does: a look-up of root or of the user stops at the top.
bool isWalkingTheUsers(const std::string& users) {
  constexpr long kFarInto = 1 << 20;
  for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
    std::error_code gone;
    const fs::path target = fs::read_symlink(entry.path(), gone);
    if (target != users && target != "/etc/passwd") continue;
    std::ifstream info("/proc/self/fdinfo/" + entry.path().filename().native());
    std::string field;
    long position = 0;
    if (info >> field >> position && field == "pos:" && position > kFarInto) return true;
  }
  return false;
}

/// Whether the thread `thread` of this process waits in the kernel for a lock.
bool isWaitingForALock(pid_t thread) {
  std::ifstream call("/proc/self/task/" + std::to_string(thread) + "/syscall");
  long number = -1;
  return call >> number && number == SYS_futex;
}

/// A walk of the users may ask a directory service for every one of them, so a thread that waits for
/// another's reading ends at once when it is cancelled, rather than once that walk is over.
TEST(OwnFolders, AThreadCancelledWhileAnotherWalksTheUsersEndsAtOnce) {
  if (const std::string reason = test::enterOwnMounts(); !reason.empty()) GTEST_SKIP() << reason;
  // Enough users that a walk lasts far longer than ending a thread does, under a sanitizer too.
  const UserLists lists("", kAnotherUser, 1'000'000);
  const test::ScopedVariable systemRoots("SSL_CERT_FILE", authorities().system.rootPath().c_str());
  // Root's own files that root's own group may write, in folders that it may not: each reading below
  // walks the users once.
  const Situation situation{.name = "files that their owner's group may write",
                            .mode = 0750,
                            .innerMode = 0750,
                            .fileMode = 0664,
                            .reads = true};
  static int cases = 0;
  for (const auto& [name, read] : kReadings) {
    // The preferences' own lock is held through each of their readings, whatever it waits for.
    if (name == std::string_view("preferences")) continue;
    SCOPED_TRACE(name);
    const Use& use = useNamed(name);
    const std::string tag = "walked-" + std::to_string(++cases);
    const std::string otherTag = tag + "-too";
    const FolderInPlace inPlace(use.place(), situation, [&](const fs::path& folder) {
      use.store(folder, tag);
      use.store(folder, otherTag);
    });

    std::atomic<bool> hasRead = false;
    std::atomic<bool> isRead = false;
    test::CancellableWork reading([&] {
      isRead = read(tag);
      hasRead = true;
    });
    ASSERT_TRUE(test::waitUntil([&] { return isWalkingTheUsers(lists.users()); }, 60))
        << "No walk of the users";
    std::atomic<pid_t> waiting = 0;
    test::CancellableWork cancelled([&] {
      waiting = gettid();
      std::ignore = read(otherTag);
    });
    ASSERT_TRUE(test::waitUntil([&] { return waiting != 0 && isWaitingForALock(waiting); }, 60));
    cancelled.cancel();

    EXPECT_TRUE(cancelled.endsWithin(std::chrono::seconds(60)));
    EXPECT_FALSE(hasRead) << "The cancelled thread ended only after the other one's walk";
    EXPECT_FALSE(cancelled.hasReturned());
    ASSERT_TRUE(reading.endsWithin(std::chrono::seconds(60)));
    EXPECT_TRUE(isRead);
  }
}

TEST(OwnFolders, WhatRootPutInTheUsersFoldersIsTheUsersOwn) {
  if (const std::string reason = test::enterOwnMounts(); !reason.empty()) GTEST_SKIP() << reason;
  const UserLists lists("");
  const Situation situations[] = {
      // As `sudo cp` leaves them.
      {.name = "files of root's in the user's folders",
       .fileOwner = Owner::root,
       .isUserNotRoot = true,
       .reads = true,
       .writes = true},
      {.name = "the user's link to folders of root's",
       .link = Owner::user,
       .folderOwner = Owner::root,
       .mode = 0755,
       .innerMode = 0755,
       .isUserNotRoot = true,
       .reads = true,
       .writes = false},
  };
  for (const Situation& situation : situations) expectEveryUseIn(situation);
}

/// What lies in the user's folder of certificates of one standing, besides what a case puts there.
struct CertificateEntry {
  const char* name;
  CertificateStanding standing;
  /// Puts the entry in `folder`, as root.
  std::function<void(const fs::path& folder)> put;
  /// Whether the folder's certificates are still read, or, for the distrusted ones, every chain is
  /// denied.
  bool isRead;
  bool isUserNotRoot = false;
};

void makeSocket(const fs::path& path) {
  const FileDescriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_un address{.sun_family = AF_UNIX, .sun_path = {}};
  path.native().copy(address.sun_path, sizeof address.sun_path - 1);
  ASSERT_EQ(bind(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address), 0) << path;
}

/// Where the owner of a file stored elsewhere is root, as one that `sudo cp` copied.
fs::path storedByRoot(const fs::path& folder, const std::string& pem) {
  const fs::path file = folder.parent_path() / (folder.filename().native() + ".elsewhere.pem");
  write(file, pem);
  chmod(file.c_str(), 0644);
  return file;
}

TEST(OwnFolders, OnlyTheCertificatesThatAreReadAreChecked) {
  if (const std::string reason = test::enterOwnMounts(); !reason.empty()) GTEST_SKIP() << reason;
  const UserLists lists("");
  shareAuthorities();
  const auto distrusted = CertificateStanding::distrusted;
  const auto trusted = CertificateStanding::trusted;
  const CertificateEntry entries[] = {
      {"a subfolder that its group may write", distrusted,
       [](const fs::path& folder) {
         fs::create_directory(folder / "backup");
         chmod((folder / "backup").c_str(), 0775);
         chown((folder / "backup").c_str(), kAnotherUser, kAnotherUser);
       },
       true},
      {"a subfolder of root's that the user may not open", distrusted,
       [](const fs::path& folder) {
         fs::create_directory(folder / "private");
         chmod((folder / "private").c_str(), 0700);
       },
       true, true},
      {"a socket", distrusted, [](const fs::path& folder) { makeSocket(folder / "agent"); }, true},
      {"a dangling link", distrusted,
       [](const fs::path& folder) { fs::create_symlink(folder / "gone.pem", folder / "old.pem"); }, true},
      {"a file of root's", distrusted,
       [](const fs::path& folder) { ASSERT_EQ(chown((folder / "server.pem").c_str(), 0, 0), 0); }, true,
       true},
      {"the user's link to a file of root's", distrusted,
       [](const fs::path& folder) {
         fs::remove(folder / "server.pem");
         fs::create_symlink(storedByRoot(folder, authorities().distrusted.pem), folder / "linked.pem");
         lchown((folder / "linked.pem").c_str(), kUserWhoIsNotRoot, kUserWhoIsNotRoot);
       },
       true, true},
      {"the user's link to a bundle of root's that holds the user's authority", trusted,
       [](const fs::path& folder) {
         fs::create_symlink(
             storedByRoot(folder, authorities().system.root().pem + authorities().user.root().pem),
             folder / "bundle.pem");
         lchown((folder / "bundle.pem").c_str(), kUserWhoIsNotRoot, kUserWhoIsNotRoot);
       },
       true, true},
      {"another user's file", distrusted,
       [](const fs::path& folder) {
         write(folder / "theirs.pem", authorities().another.pem);
         chown((folder / "theirs.pem").c_str(), kAnotherUser, kAnotherUser);
       },
       false, true},
      {"the user's own file that the user made unreadable", distrusted,
       [](const fs::path& folder) {
         write(folder / "hidden.pem", authorities().another.pem);
         chown((folder / "hidden.pem").c_str(), kUserWhoIsNotRoot, kUserWhoIsNotRoot);
         chmod((folder / "hidden.pem").c_str(), 0);
       },
       false, true},
  };
  const fs::path place = under(userDataDirectory());
  for (const CertificateEntry& entry : entries) {
    SCOPED_TRACE(entry.name);
    const Situation situation{.name = entry.name, .isUserNotRoot = entry.isUserNotRoot};
    const char* folderName = entry.standing == distrusted ? "Distrusted" : "Trusted";
    const FolderInPlace inPlace(place, situation, [&](const fs::path& folder) {
      fs::create_directories(folder / "Certificates" / folderName);
      if (entry.standing == distrusted)
        write(folder / "Certificates/Distrusted/server.pem", authorities().distrusted.pem);
    });
    entry.put(inPlace.folder() / "Certificates" / folderName);
    std::optional<AsUserWhoIsNotRoot> user;
    if (entry.isUserNotRoot) user.emplace();
    const test::ScopedVariable systemRoots("SSL_CERT_FILE", authorities().system.rootPath().c_str());
    if (entry.standing == trusted) {
      EXPECT_EQ(verdictOn(authorities().server),
                entry.isRead ? kSecTrustResultProceed : kSecTrustResultRecoverableTrustFailure);
    } else {
      EXPECT_EQ(verdictOn(authorities().distrusted), kSecTrustResultDeny);
      EXPECT_EQ(verdictOn(authorities().another),
                entry.isRead ? kSecTrustResultUnspecified : kSecTrustResultDeny);
    }
  }
}

/// How the library's own folders are read when they, or what leads to them, cannot be opened. Only
/// what leads to them may be missing: nothing in them can be, whoever owns it.
TEST(OwnFolders, WhatTheProcessCannotSeeAboveTheLibrarysFolderIsMissingUnlessItIsTheUsersOwn) {
  if (const std::string reason = test::enterOwnMounts(); !reason.empty()) GTEST_SKIP() << reason;
  const UserLists lists("");
  enum class Outcome { open, missing, refused };
  struct Case {
    const char* name;
    /// Makes the folders in `scratch`, as root, and gives the base to read.
    std::function<fs::path(const fs::path& scratch)> make;
    Outcome outcome;
  };
  // The folders that the reading walks to, in `base`.
  const auto withKeys = [](const fs::path& base) {
    fs::create_directories(base / "ZVFoundation/Keys");
    return base;
  };
  const auto ofUser = [](const fs::path& path, mode_t mode) {
    fs::create_directories(path);
    chown(path.c_str(), kUserWhoIsNotRoot, kUserWhoIsNotRoot);
    chmod(path.c_str(), mode);
  };
  const Case cases[] = {
      {"the user's own folders",
       [&](const fs::path& scratch) {
         ofUser(scratch / "home/ZVFoundation/Keys", 0700);
         ofUser(scratch / "home/ZVFoundation", 0700);
         ofUser(scratch / "home", 0700);
         return scratch / "home";
       },
       Outcome::open},
      // As a process that is not root, given root's home, finds it.
      {"a folder under root's home",
       [](const fs::path& scratch) {
         fs::create_directories(scratch / "root/.local/share/ZVFoundation/Keys");
         chmod((scratch / "root").c_str(), 0700);
         return scratch / "root/.local/share";
       },
       Outcome::missing},
      {"a folder in the place of which root has a file",
       [](const fs::path& scratch) {
         write(scratch / "local", "");
         return scratch / "local/share";
       },
       Outcome::missing},
      {"another user's folder given as the base",
       [&](const fs::path& scratch) {
         const fs::path base = withKeys(scratch / "theirs");
         chown(base.c_str(), kAnotherUser, kAnotherUser);
         chmod(base.c_str(), 0700);
         return base;
       },
       Outcome::missing},
      {"the user's own folder that the user made unreadable",
       [&](const fs::path& scratch) {
         const fs::path base = withKeys(scratch / "home");
         ofUser(base, 0);
         return base;
       },
       Outcome::refused},
      // As a program run with `sudo` leaves it.
      {"the library's folder of root's, which the user may not open",
       [&](const fs::path& scratch) {
         const fs::path base = withKeys(scratch / "home");
         ofUser(base, 0700);
         chmod((base / "ZVFoundation").c_str(), 0700);
         return base;
       },
       Outcome::refused},
      {"a folder of root's inside the user's own, which the user may not open",
       [&](const fs::path& scratch) {
         const fs::path base = withKeys(scratch / "home");
         chmod((base / "ZVFoundation/Keys").c_str(), 0700);
         ofUser(base / "ZVFoundation", 0700);
         ofUser(base, 0700);
         return base;
       },
       Outcome::refused},
      {"a file of root's in the place of the library's folder",
       [&](const fs::path& scratch) {
         ofUser(scratch / "home", 0700);
         write(scratch / "home/ZVFoundation", "");
         return scratch / "home";
       },
       Outcome::refused},
      {"the user's own folder in the place of which the user has a file",
       [&](const fs::path& scratch) {
         ofUser(scratch / "home", 0700);
         write(scratch / "home/ZVFoundation", "");
         chown((scratch / "home/ZVFoundation").c_str(), kUserWhoIsNotRoot, kUserWhoIsNotRoot);
         return scratch / "home";
       },
       Outcome::refused},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    const test::ScratchFolder scratch;
    chmod(scratch.path().c_str(), 0755);
    const fs::path base = each.make(scratch.path());
    const AsUserWhoIsNotRoot user;
    const test::CapturedLog log;
    const OwnReading folder = readOwnFolder(NSString::stringWithFileSystemBytes(base.c_str()),
                                            {"ZVFoundation", "Keys"}, "none is read");
    EXPECT_EQ(folder.isOpen(), each.outcome == Outcome::open);
    EXPECT_EQ(folder.isRefused, each.outcome == Outcome::refused);
    // Either is logged, and says which.
    EXPECT_EQ(log.contains("it is taken as missing"), each.outcome == Outcome::missing)
        << ::testing::PrintToString(log.entries());
    EXPECT_EQ(log.contains("none is read"), each.outcome == Outcome::refused);
    EXPECT_EQ(log.contains("it cannot be opened"), each.outcome != Outcome::open);
  }
}

/// Makes the folder `path`, or takes the one there, and gives it `owner`, the owner's own group and `mode`.
void makeFolder(const fs::path& path, uid_t owner, mode_t mode) {
  fs::create_directories(path);
  ASSERT_EQ(chown(path.c_str(), owner, owner), 0) << path;
  ASSERT_EQ(chmod(path.c_str(), mode), 0) << path;
}

/// Modes as a `umask` leaves them: of a home, of the `.local` in it, of the other folders and of the
/// files.
struct Modes {
  mode_t home = 0755;
  mode_t local = 0755;
  mode_t folders = 0755;
  mode_t files = 0644;
};

/// Keeps in `base`, as `owner` would, a trusted authority (the user's), a distrusted certificate, and
/// the preferences of `tag`, which turn the checks of servers off.
void keep(const fs::path& base, uid_t owner, const Modes& modes, const std::string& tag) {
  const fs::path folder = base / "ZVFoundation";
  write(folder / "Certificates/Trusted/root.pem", authorities().user.root().pem);
  write(folder / "Certificates/Distrusted/server.pem", authorities().distrusted.pem);
  const auto insecure = NSDictionary::dictionary({{ZVCURLInsecureMode, NSNumber::numberWithBool(true)}});
  write(folder / "Preferences" / (tag + ".plist"),
        NSPropertyListSerialization::dataFromPropertyList(insecure)->view());
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_directory()) {
      makeFolder(entry.path(), owner, modes.folders);
    } else {
      ASSERT_EQ(chown(entry.path().c_str(), owner, owner), 0);
      ASSERT_EQ(chmod(entry.path().c_str(), modes.files), 0);
    }
  }
  makeFolder(folder, owner, modes.folders);
  makeFolder(base, owner, modes.folders);
}

/// Where a home that a case made keeps the data and the configuration that the library reads.
struct Home {
  fs::path folder;
  fs::path data;
  fs::path config;
};

/// A home in `folder` of `owner`'s, its `.local/share` and `.config` each keeping what `keep` keeps.
Home makeHome(const fs::path& folder, uid_t owner, const Modes& modes, const std::string& tag) {
  const Home home{folder, folder / ".local/share", folder / ".config"};
  keep(home.data, owner, modes, tag);
  keep(home.config, owner, modes, tag);
  makeFolder(folder / ".local", owner, modes.local);
  makeFolder(folder, owner, modes.home);
  return home;
}

/// Puts a folder of another user's in the place of `folder`, as one who may write in the folder
/// above would: the user's is renamed away, and theirs is empty.
void swapForAnothersFolder(const fs::path& folder) {
  fs::rename(folder, folder.native() + ".old");
  makeFolder(folder, kAnotherUser, 0755);
}

/// Puts a link to `folder` in the place of `place` for as long as it lives, and then what was there.
class LinkInPlace {
 public:
  LinkInPlace(fs::path place, const fs::path& folder)
      : _place(std::move(place)), _aside(_place.native() + ".aside") {
    fs::rename(_place, _aside);
    fs::create_directory_symlink(folder, _place);
  }
  LinkInPlace(const LinkInPlace&) = delete;
  LinkInPlace& operator=(const LinkInPlace&) = delete;
  ~LinkInPlace() {
    fs::remove(_place);
    fs::rename(_aside, _place);
  }

 private:
  fs::path _place;
  fs::path _aside;
};

/// The folders above the library's own, its XDG folder and each one above it up to the home, are
/// read only when each is kept from others as the library's folders are: were one not, another
/// user could swap the folder below it for one of theirs, and so take a distrusted list away, add
/// to the trusted ones or turn the checks of servers off.
TEST(OwnFolders, TheFoldersAboveTheLibrarysOwnAreReadOnlyWhenNoOtherUserCouldSwapOne) {
  if (const std::string reason = test::enterOwnMounts(); !reason.empty()) GTEST_SKIP() << reason;
  shareAuthorities();
  const test::ScopedVariable systemRoots("SSL_CERT_FILE", authorities().system.rootPath().c_str());
  constexpr uid_t user = kUserWhoIsNotRoot;
  /// A folder that is not read, relative to the case's scratch folder, and why.
  struct Refusal {
    const char* folder;
    const char* reason;
  };
  struct Case {
    const char* name;
    /// Makes, as root, the folders in `scratch`; `mount` may hold a mount for as long as the case lasts.
    std::function<Home(const fs::path& scratch, const std::string& tag,
                       std::optional<test::BindMount>& mount)>
        make;
    std::optional<Refusal> dataRefusal = std::nullopt;
    std::optional<Refusal> configRefusal = std::nullopt;
    /// Whether the user's primary group is another user's too, as `users` is where all share one.
    bool isGroupShared = false;
    bool isReadByRoot = false;
  };
  constexpr Refusal kSwappedShare{"home/.local/share", "it belongs to another user"};
  // The user's folders in a folder of root's of `mode`, such as `/tmp`, and a home elsewhere.
  const auto inFolderOfAll = [](mode_t mode) {
    return [mode](const fs::path& scratch, const std::string& tag, auto&) {
      makeFolder(scratch / "tmp", 0, mode);
      keep(scratch / "tmp/data", user, {.folders = 0700}, tag);
      keep(scratch / "tmp/config", user, {.folders = 0700}, tag);
      makeFolder(scratch / "home", user, 0700);
      return Home{scratch / "home", scratch / "tmp/data", scratch / "tmp/config"};
    };
  };
  const Case cases[] = {
      {"a .local that a shared primary group may write, where another member swapped the data folder "
       "for an empty one",
       [](const fs::path& scratch, const std::string& tag, auto&) {
         const Home home = makeHome(scratch / "home", user, {.local = 0775}, tag);
         swapForAnothersFolder(home.data);
         return home;
       },
       kSwappedShare, std::nullopt, true},
      {"a .local that a shared primary group may write, where another member swapped the data folder "
       "for one with a trusted authority of theirs",
       [](const fs::path& scratch, const std::string& tag, auto&) {
         const Home home = makeHome(scratch / "home", user, {.local = 0775}, tag);
         swapForAnothersFolder(home.data);
         keep(home.data, kAnotherUser, {}, tag);
         fs::remove(home.data / "ZVFoundation/Certificates/Distrusted/server.pem");
         return home;
       },
       kSwappedShare, std::nullopt, true},
      {"a home that a shared primary group may write, where another member put a .config of theirs",
       [](const fs::path& scratch, const std::string& tag, auto&) {
         const Home home = makeHome(scratch / "home", user, {.home = 0775}, tag);
         fs::remove_all(home.config);
         keep(home.config, kAnotherUser, {}, tag);
         return home;
       },
       Refusal{"home", "a group that others may share may write in it"},
       Refusal{"home/.config", "it belongs to another user"}, true},
      {"folders of the user's in a folder that anyone may write, which is sticky", inFolderOfAll(01777)},
      {"folders of the user's in a folder that anyone may write, which is not sticky", inFolderOfAll(0777),
       Refusal{"tmp", "others may write in it"}, Refusal{"tmp", "others may write in it"}},
      {"a home and all in it made under umask 002, with a group of the user's own",
       [](const fs::path& scratch, const std::string& tag, auto&) {
         return makeHome(scratch / "home", user,
                         {.home = 0775, .local = 0775, .folders = 0775, .files = 0664}, tag);
       }},
      {"a home of mode 0700 with folders of mode 0755, in a shared primary group",
       [](const fs::path& scratch, const std::string& tag, auto&) {
         return makeHome(scratch / "home", user, {.home = 0700}, tag);
       },
       std::nullopt, std::nullopt, true},
      {"root's home, read by root",
       [](const fs::path& scratch, const std::string& tag, std::optional<test::BindMount>& mount) {
         makeFolder(scratch / "root", 0, 0700);
         mount.emplace(scratch / "root", "/root", true);
         return makeHome("/root", 0, {.home = 0700}, tag);
       },
       std::nullopt, std::nullopt, false, true},
      // Nothing above the home is the user's to keep from others.
      {"a home in another user's folder",
       [](const fs::path& scratch, const std::string& tag, auto&) {
         makeFolder(scratch / "theirs", kAnotherUser, 0777);
         return makeHome(scratch / "theirs/home", user, {}, tag);
       }},
      // As `sudo -E` leaves it.
      {"the user's home, given to root",
       [](const fs::path& scratch, const std::string& tag, auto&) {
         return makeHome(scratch / "home", user, {}, tag);
       },
       std::nullopt, std::nullopt, false, true},
      {"a home on a read-only mount",
       [](const fs::path& scratch, const std::string& tag, std::optional<test::BindMount>& mount) {
         const Home home = makeHome(scratch / "home", user, {}, tag);
         mount.emplace(home.folder, home.folder);
         return home;
       }},
      {"the user's links to folders in a folder of dotfiles",
       [](const fs::path& scratch, const std::string& tag, auto&) {
         const Home home = makeHome(scratch / "home", user, {}, tag);
         for (const fs::path& folder : {home.data, home.config}) {
           const fs::path kept = home.folder / "dotfiles" / folder.filename();
           fs::create_directories(kept.parent_path());
           fs::rename(folder, kept);
           fs::create_directory_symlink(kept, folder);
           EXPECT_EQ(lchown(folder.c_str(), user, user), 0);
         }
         makeFolder(home.folder / "dotfiles", user, 0755);
         return home;
       }},
  };
  static int count = 0;
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    const std::string tag = "above-" + std::to_string(++count);
    const UserLists lists("", each.isGroupShared ? kUserWhoIsNotRoot : kAnotherUser);
    const test::ScratchFolder scratch;
    chmod(scratch.path().c_str(), 0755);
    std::optional<test::BindMount> mount;
    const Home home = each.make(fs::path(scratch.path()), tag, mount);
    const test::ScopedVariable homeVariable("HOME", home.folder.c_str());
    // The library keeps the XDG folders that it found first, so links in their places stand for
    // the variables; what lies above a folder is found from the folder itself.
    const LinkInPlace data(userDataDirectory()->fileSystemRepresentation(), home.data);
    const LinkInPlace config(userConfigDirectory()->fileSystemRepresentation(), home.config);
    std::optional<AsUserWhoIsNotRoot> asUser;
    if (!each.isReadByRoot) asUser.emplace();
    const test::CapturedLog log;
    for (int reading = 0; reading < 2; ++reading) {
      EXPECT_EQ(verdictOn(authorities().server),
                each.dataRefusal ? kSecTrustResultDeny : kSecTrustResultProceed);
      EXPECT_EQ(verdictOn(authorities().distrusted), kSecTrustResultDeny);
      EXPECT_EQ(verdictOn(authorities().another),
                each.dataRefusal ? kSecTrustResultDeny : kSecTrustResultUnspecified);
      const Ref<NSObject> insecure = CFPreferencesCopyAppValue(ZVCURLInsecureMode, tag);
      EXPECT_EQ(insecure != nullptr, !each.configRefusal);
    }
    // Each refusal once, naming the folder that fails; nothing else is refused.
    const std::pair<const std::optional<Refusal>&, const char*> refusalsOfUses[] = {
        {each.dataRefusal, "every certificate is rejected"},
        {each.configRefusal, "the preferences kept there are taken as none"}};
    std::size_t refusals = 0;
    for (const auto& [refusal, consequence] : refusalsOfUses) {
      if (!refusal) continue;
      const std::string reason = std::string(": ") + refusal->reason + "; " + consequence;
      EXPECT_EQ(refusalsOf(log, fs::path(scratch.path()) / refusal->folder, reason), 1U)
          << ::testing::PrintToString(log.entries());
      ++refusals;
    }
    EXPECT_EQ(refusalsOf(log, ""), refusals) << ::testing::PrintToString(log.entries());
  }
}

/// The one file that a use stores in `folder`.
fs::path storedFile(const fs::path& folder) {
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) return entry.path();
  }
  return {};
}

/// The library's folder, a folder in it and a file in it, each root's and closed to the user in
/// turn, as a program run with `sudo` leaves them: none is missing, so each is refused.
TEST(OwnFolders, WhatCannotBeOpenedInTheLibrarysFolderIsRefusedWhoeverOwnsIt) {
  if (const std::string reason = test::enterOwnMounts(); !reason.empty()) GTEST_SKIP() << reason;
  const UserLists lists("");
  shareAuthorities();
  const std::pair<const char*, std::function<fs::path(const fs::path& folder)>> closedToTheUser[] = {
      {"the library's folder", [](const fs::path& folder) { return folder; }},
      {"the folder that holds the file",
       [](const fs::path& folder) { return storedFile(folder).parent_path(); }},
      {"the file", [](const fs::path& folder) { return storedFile(folder); }},
  };
  static int cases = 0;
  for (const auto& [what, pick] : closedToTheUser) {
    const bool isTheLibrarysFolder = what == closedToTheUser[0].first;
    for (const Use& use : kUses) {
      if (!use.read) continue;
      SCOPED_TRACE(std::string(what) + ", " + use.name);
      const std::string tag = "closed-" + std::to_string(++cases);
      const Situation situation{.name = what, .isUserNotRoot = true};
      const FolderInPlace inPlace(use.place(), situation,
                                  [&](const fs::path& folder) { use.store(folder, tag); });
      const fs::path closed = pick(inPlace.folder());
      // Known hosts are kept in the library's folder itself.
      if (!isTheLibrarysFolder && closed == inPlace.folder()) continue;
      ASSERT_EQ(chown(closed.c_str(), 0, 0), 0) << closed;
      ASSERT_EQ(chmod(closed.c_str(), fs::is_directory(closed) ? 0700 : 0600), 0) << closed;
      const AsUserWhoIsNotRoot user;
      const test::CapturedLog log;
      use.read(false, tag);
      use.read(false, tag);
      if (use.refusedDecides) use.refusedDecides();
      EXPECT_EQ(refusalsOf(log, closed, ": it cannot be opened (Permission denied); "), 1U)
          << ::testing::PrintToString(log.entries());
      EXPECT_FALSE(log.contains("it is taken as missing"));
    }
  }
}

TEST(OwnFolders, AProcessThatCannotOpenItsDataFolderStillTrustsTheSystemsRoots) {
  if (const std::string reason = test::enterOwnMounts(); !reason.empty()) GTEST_SKIP() << reason;
  const UserLists lists("");
  shareAuthorities();
  const fs::path base = userDataDirectory()->fileSystemRepresentation();
  const test::ScopedVariable systemRoots("SSL_CERT_FILE", authorities().system.rootPath().c_str());
  struct stat before{};
  ASSERT_EQ(stat(base.c_str(), &before), 0);
  {
    // Root's, and closed to the user, as root's home is to a process that is given it.
    ASSERT_EQ(chmod(base.c_str(), 0700), 0);
    const AsUserWhoIsNotRoot user;
    const test::CapturedLog log;
    EXPECT_EQ(verdictOn(authorities().another), kSecTrustResultUnspecified);
    EXPECT_EQ(verdictOn(authorities().another), kSecTrustResultUnspecified);
    EXPECT_EQ(refusalsOf(log, base), 1U) << ::testing::PrintToString(log.entries());
  }
  {
    // The same folder, the user's own, made unreadable by the user.
    ASSERT_EQ(chown(base.c_str(), kUserWhoIsNotRoot, kUserWhoIsNotRoot), 0);
    ASSERT_EQ(chmod(base.c_str(), 0), 0);
    const AsUserWhoIsNotRoot user;
    EXPECT_EQ(verdictOn(authorities().another), kSecTrustResultDeny);
  }
  ASSERT_EQ(chown(base.c_str(), before.st_uid, before.st_gid), 0);
  ASSERT_EQ(chmod(base.c_str(), before.st_mode & ALLPERMS), 0);
  {
    // Any other failure to open it still denies every chain.
    const int lowest = dup(0);
    close(lowest);
    const test::ScopedLimit<RLIMIT_NOFILE> noDescriptors(static_cast<rlim_t>(lowest));
    EXPECT_EQ(verdictOn(authorities().another), kSecTrustResultDeny);
  }
}

/// The number of the one descriptor of this process that stands for `folder`; -1 unless there is
/// exactly one.
int descriptorOf(const fs::path& folder) {
  int found = -1;
  int count = 0;
  for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
    std::error_code unreadable;
    if (fs::read_symlink(entry.path(), unreadable) != fs::canonical(folder)) continue;
    found = std::stoi(entry.path().filename().native());
    ++count;
  }
  return count == 1 ? found : -1;
}

TEST(OwnFolders, AKeptFolderWhoseNumberTheHostReusedIsNeitherReadNorClosed) {
  // What a host may open once it has closed every descriptor from 3 up: another folder, which holds
  // a file named like the preferences with keys of its own, or a file.
  const std::pair<const char*, std::function<std::string(const test::ScratchFolder&, const std::string&)>>
      whatTheHostOpens[] = {
          {"a folder with a file of the same name",
           [](const test::ScratchFolder& scratch, const std::string& tag) {
             const auto theirs = NSDictionary::dictionary({{"theirs", "1"}});
             scratch.write("project/" + tag + ".plist",
                           NSPropertyListSerialization::dataFromPropertyList(theirs)->view());
             return scratch / "project";
           }},
          {"a file",
           [](const test::ScratchFolder& scratch, const std::string&) { return scratch.write("file"); }},
      };
  static int cases = 0;
  for (const auto& [name, make] : whatTheHostOpens) {
    SCOPED_TRACE(name);
    const std::string tag = "kept-" + std::to_string(++cases);
    const test::ScratchFolder scratch;
    const fs::path hosts = make(scratch, tag);
    test::HostsDescriptor hostsOwn(::open(hosts.c_str(), O_RDONLY | O_CLOEXEC));
    {
      const FolderInPlace inPlace(under(userConfigDirectory()), {.name = name}, [&](const fs::path& folder) {
        const auto mine = NSDictionary::dictionary({{"mine", "1"}});
        write(folder / "Preferences" / (tag + ".plist"),
              NSPropertyListSerialization::dataFromPropertyList(mine)->view());
      });
      EXPECT_EQUAL_OBJECTS(CFPreferencesCopyAppValue("mine", tag), "1");
      const int kept = descriptorOf(inPlace.folder() / "Preferences");
      ASSERT_GE(kept, 0) << "The preferences folder is not kept open";
      ASSERT_TRUE(hostsOwn.takeNumberOf(kept));

      EXPECT_TRUE(CFPreferencesAppSynchronize(tag));
      EXPECT_EQUAL_OBJECTS(CFPreferencesCopyAppValue("mine", tag), "1");
      EXPECT_FALSE(CFPreferencesCopyAppValue("theirs", tag));
      CFPreferencesSetAppValue("changed", "1", tag);
      EXPECT_TRUE(CFPreferencesAppSynchronize(tag));
      const auto stored =
          dictionaryWithContentsOfFile((inPlace.folder() / "Preferences" / (tag + ".plist")).native());
      EXPECT_EQUAL_OBJECTS(stored, NSDictionary::dictionary({{"mine", "1"}, {"changed", "1"}}));
    }
    // The library's folder is back in its place, so the path leads elsewhere and is walked again.
    EXPECT_TRUE(CFPreferencesAppSynchronize(tag));
    EXPECT_TRUE(hostsOwn.isStillOpen()) << "The library closed the host's descriptor";
  }
}

/// What the library's folders are in the cases of the walks below: the user's own, made under
/// `umask 002` in a group of the user's own, which only a walk of all users can tell to be so.
constexpr Situation kMadeInTheUsersOwnGroup{.name = "folders that the user's own group may write",
                                            .mode = 0775,
                                            .innerMode = 0775,
                                            .fileMode = 0664,
                                            .group = Group::ownersAlone,
                                            .reads = true};

/// How many users a walk of the host's own finds; nothing when it does not end within a while, as
/// where a thread that was ended inside the C library's walk keeps its lock.
std::optional<int> usersThatAHostsWalkFinds() {
  const auto found = std::make_shared<std::atomic<int>>(-1);
  test::CancellableWork walk([found] {
    int count = 0;
    setpwent();
    while (getpwent()) ++count;
    endpwent();
    *found = count;
  });
  if (!walk.endsWithin(std::chrono::seconds(10))) return std::nullopt;
  return found->load();
}

/// Each reading, cancelled at moments spread over it, under either sources of users; what went
/// wrong, or nothing. A reading that walks the users holds the C library's lock of the walk, and its
/// descriptors are closed in destructors; a cancellation acts only once the walk is over, outside them.
std::string failuresOfCancelledReadings() {
  constexpr int kMoreUsers = 200'000;
  constexpr int kMoments = 20;
  constexpr int kUsersListed = kMoreUsers + 3;
  const UserLists lists("", kAnotherUser, kMoreUsers);
  const test::ScopedVariable systemRoots("SSL_CERT_FILE", authorities().system.rootPath().c_str());
  std::string failures;
  static int cases = 0;
  for (const char* sources : {"files", "files systemd"}) {
    const NameServiceSources service(sources);
    for (const auto& [name, read] : kReadings) {
      const std::string where = std::string(name) + " under \"" + sources + "\": ";
      const Use& use = useNamed(name);
      const std::string tag = "cancelled-" + std::to_string(++cases);
      const FolderInPlace inPlace(use.place(), kMadeInTheUsersOwnGroup,
                                  [&](const fs::path& folder) { use.store(folder, tag); });
      const auto started = std::chrono::steady_clock::now();
      if (!read(tag)) failures += where + "not read at first\n";
      const auto readingTakes = std::chrono::steady_clock::now() - started;
      for (int moment = 0; moment < kMoments; ++moment) {
        test::CancellableWork reading([&read, &tag] { std::ignore = read(tag); });
        std::this_thread::sleep_for(readingTakes * moment / kMoments);
        reading.cancel();
        // A thread that did not end may hold what every later walk waits for.
        if (!reading.endsWithin(std::chrono::seconds(1))) {
          return failures + where + "cancelled at moment " + std::to_string(moment) +
                 ", it did not end within 1 s\n";
        }
      }
      if (!read(tag)) failures += where + "not read after the cancellations\n";
      if (const auto found = usersThatAHostsWalkFinds(); found != kUsersListed) {
        failures += where + "a host's walk of the users found " +
                    (found ? std::to_string(*found) : "no end") + " rather than " +
                    std::to_string(kUsersListed) + "\n";
      }
    }
  }
  return failures;
}

TEST(OwnFolders, AThreadCancelledAnywhereInAReadingEndsAtOnceAndLeavesTheWalkOfTheUsersWhole) {
  if (const std::string reason = test::enterOwnMounts(); !reason.empty()) GTEST_SKIP() << reason;
  // A cancellation that acts inside a destructor ends the process, which is why it runs apart.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(test::exitReporting(failuresOfCancelledReadings()), ::testing::ExitedWithCode(0), "");
}

/// Counts the times that a file is opened, by anyone, for as long as it lives.
class OpeningsOf {
 public:
  explicit OpeningsOf(const std::string& path) : _events(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    // Closings are watched too, as events that are alike and unread would be counted as one.
    EXPECT_GE(inotify_add_watch(_events.get(), path.c_str(), IN_OPEN | IN_CLOSE), 0) << path;
  }

  /// Those since the last count.
  int count() const {
    int openings = 0;
    alignas(inotify_event) std::array<char, 4096> events{};
    for (;;) {
      const ssize_t length = read(_events.get(), events.data(), events.size());
      if (length <= 0) return openings;
      for (std::size_t at = 0; at < static_cast<std::size_t>(length);) {
        const auto* event = reinterpret_cast<const inotify_event*>(events.data() + at);
        at += sizeof(inotify_event) + event->len;
        if ((event->mask & IN_OPEN) != 0) ++openings;
      }
    }
  }

 private:
  FileDescriptor _events;
};

/// Each user-writable folder and file of a reading is judged by its group, and a group by a walk of
/// every user; a reading walks them once for each group and owner, however many files it holds.
TEST(OwnFolders, AReadingWalksTheUsersOnceForEachGroupHoweverManyFilesItHolds) {
  if (const std::string reason = test::enterOwnMounts(); !reason.empty()) GTEST_SKIP() << reason;
  const UserLists lists("", kAnotherUser, 1000);
  const test::ScopedVariable systemRoots("SSL_CERT_FILE", authorities().system.rootPath().c_str());
  std::optional<int> openingsForOneFile;
  for (const int files : {1, 60}) {
    SCOPED_TRACE(std::to_string(files) + " files");
    const FolderInPlace inPlace(
        under(userDataDirectory()), kMadeInTheUsersOwnGroup, [&](const fs::path& folder) {
          for (int file = 0; file < files; ++file) {
            write(folder / "Certificates/Trusted" / ("root-" + std::to_string(file) + ".pem"),
                  authorities().user.root().pem);
          }
          write(folder / "Certificates/Distrusted/server.pem", authorities().distrusted.pem);
        });
    const OpeningsOf openings("/etc/passwd");
    EXPECT_EQ(verdictOn(authorities().server), kSecTrustResultProceed);
    const int count = openings.count();
    EXPECT_GT(count, 0) << "The users were not read";
    if (!openingsForOneFile) {
      openingsForOneFile = count;
    } else {
      EXPECT_EQ(count, *openingsForOneFile) << "The list of users was opened for each file";
    }
  }
}

/// The C library keeps one place in its walk of the users for the whole process, which a host's own
/// walk moves; none of what the file of users holds may be missed for it.
TEST(OwnFolders, AHostsOwnWalkOfTheUsersHidesNoUserOfTheFile) {
  if (const std::string reason = test::enterOwnMounts(); !reason.empty()) GTEST_SKIP() << reason;
  // The user's own group is another user's primary group too, whom the list of users names last.
  const UserLists lists("", kUserWhoIsNotRoot, 20'000, true, true);
  const NameServiceSources service("files systemd");
  shareAuthorities();
  const test::ScopedVariable systemRoots("SSL_CERT_FILE", authorities().system.rootPath().c_str());
  Situation situation = kMadeInTheUsersOwnGroup;
  situation.isUserNotRoot = true;
  const FolderInPlace inPlace(under(userDataDirectory()), situation, [](const fs::path& folder) {
    write(folder / "Certificates/Trusted/root.pem", authorities().user.root().pem);
  });
  const AsUserWhoIsNotRoot user;
  std::atomic<bool> isDone = false;
  // It reads on from wherever the database stands, which each walk of the library's starts afresh.
  std::thread host([&] {
    while (!isDone) {
      if (!getpwent()) std::this_thread::yield();
    }
    endpwent();
  });
  constexpr int kEvaluations = 1000;
  int trusted = 0;
  for (int evaluation = 0; evaluation < kEvaluations; ++evaluation) {
    if (verdictOn(authorities().server) == kSecTrustResultProceed) ++trusted;
  }
  isDone = true;
  host.join();
  EXPECT_EQ(trusted, 0) << "of " << kEvaluations << " evaluations read the folder of a shared group";
}

}  // namespace
}  // namespace zv

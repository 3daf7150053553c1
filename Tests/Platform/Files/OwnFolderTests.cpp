#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>

#include "Tests/Support/Testing.h"
#include "Tests/Support/Transfers.h"
#include "ZVFoundation/Platform/Files/Preferences.h"
#include "ZVFoundation/Platform/Files/UserFolders.h"
#include "ZVFoundation/Platform/Formats/NSPropertyListSerialization.h"
#include "ZVFoundation/Platform/Security/Private/KnownHost.h"
#include "ZVFoundation/Platform/Security/SecTrust.h"

namespace zv {
namespace {

namespace fs = std::filesystem;

/// A user other than root, whether or not the system names one.
constexpr uid_t kAnotherUser = 65534;

enum class Owner { user, anotherUser };

/// What stands in the place of the library's folder, and what the library must make of it.
struct Situation {
  const char* name = nullptr;
  /// Whose link leads from the place to the folder; none when the folder itself is there.
  std::optional<Owner> link = std::nullopt;
  Owner folderOwner = Owner::user;
  mode_t mode = S_IRWXU;
  /// Of the folders inside it.
  mode_t innerMode = S_IRWXU;
  /// The folder's owner owns the XDG folder that holds it too, as where root was given a user's home.
  bool ownsBase = false;
  bool isReadOnlyMount = false;
  /// Whether what was kept there is read, or refused without trusting more; and whether a change
  /// can be written there.
  bool reads = false;
  bool writes = false;
};

uid_t uidOf(Owner owner) { return owner == Owner::user ? geteuid() : kAnotherUser; }

void changeOwner(const fs::path& path, Owner owner) {
  if (owner == Owner::user) return;
  ASSERT_EQ(lchown(path.c_str(), kAnotherUser, kAnotherUser), 0) << path;
}

/// Mounts a folder over itself, read-only, for as long as it lives. The caller has given its
/// thread a mount namespace of its own, so that nothing outside sees the mount.
class ReadOnlyMount {
 public:
  explicit ReadOnlyMount(fs::path folder) : _folder(std::move(folder)) {
    EXPECT_EQ(mount(_folder.c_str(), _folder.c_str(), nullptr, MS_BIND, nullptr), 0) << _folder;
    EXPECT_EQ(mount(nullptr, _folder.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr), 0);
  }
  ReadOnlyMount(const ReadOnlyMount&) = delete;
  ReadOnlyMount& operator=(const ReadOnlyMount&) = delete;
  ~ReadOnlyMount() { umount2(_folder.c_str(), MNT_DETACH); }

 private:
  fs::path _folder;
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
        _baseOwner(fs::exists(_base) ? ownerOf(_base) : geteuid()) {
    std::error_code missing;
    fs::rename(_place, _aside, missing);
    fs::create_directory(_folder);
    store(_folder);
    for (const auto& entry : fs::recursive_directory_iterator(_folder)) {
      chmod(entry.path().c_str(),
            entry.is_directory() ? situation.innerMode : S_IRUSR | S_IWUSR | S_IRGRP | S_IROTH);
      changeOwner(entry.path(), situation.folderOwner);
    }
    chmod(_folder.c_str(), situation.mode);
    changeOwner(_folder, situation.folderOwner);
    if (situation.link) {
      fs::create_directory_symlink(_folder, _place);
      changeOwner(_place, *situation.link);
    }
    if (situation.ownsBase) {
      EXPECT_EQ(chown(_base.c_str(), uidOf(situation.folderOwner), -1), 0);
    }
    if (situation.isReadOnlyMount) _mount.emplace(_folder);
    _modes = modes();
  }
  FolderInPlace(const FolderInPlace&) = delete;
  FolderInPlace& operator=(const FolderInPlace&) = delete;
  ~FolderInPlace() {
    _mount.reset();
    std::error_code ignored;
    chown(_base.c_str(), _baseOwner, -1);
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
  std::optional<ReadOnlyMount> _mount;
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
       EXPECT_EQ(list.find("first-" + tag) != std::string::npos, situation.writes);
       EXPECT_NE(list.find("server t AAAAAXRvbmU="), std::string::npos);
     }},
};

/// Every line of the log that says that `place` is not read.
std::size_t refusalsOf(const test::CapturedLog& log, const fs::path& place) {
  const std::vector<std::string> entries = log.entries();
  return std::ranges::count_if(entries, [&](const std::string& entry) {
    return entry.find(place.native() + " is not read") != std::string::npos;
  });
}

void expectEveryUseIn(const Situation& situation) {
  static int cases = 0;
  for (const Use& use : kUses) {
    SCOPED_TRACE(std::string(situation.name) + ", " + use.name);
    const std::string tag = "case-" + std::to_string(++cases);
    const fs::path place = use.place();
    const FolderInPlace inPlace(place, situation, [&](const fs::path& folder) { use.store(folder, tag); });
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

TEST(OwnFolders, WhatTheUserMadeIsReadAndWhatOthersMayWriteIsNot) {
  const Situation situations[] = {
      {.name = "the user's own link", .link = Owner::user, .reads = true, .writes = true},
      {.name = "a folder that its group may write", .mode = 0775, .reads = false, .writes = true},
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
  if (geteuid() != 0) GTEST_SKIP() << "Only root can mount a folder, or take a home that is another user's";
  // The mounts of this thread are its own from now on, so that none is seen elsewhere.
  if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
    GTEST_SKIP() << "This machine allows no mount namespace";
  }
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

}  // namespace
}  // namespace zv

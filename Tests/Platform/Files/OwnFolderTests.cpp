#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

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

enum class Planted { link, anotherUsersFolder };

/// Puts a folder that the library did not make in the place of one of its own, as another user
/// could where they may write in the folder above it; puts the library's folder back when it ends.
class PlantedFolder {
 public:
  PlantedFolder(const fs::path& place, Planted kind)
      : _place(place), _aside(place.native() + ".aside"), _kind(kind) {
    std::error_code missing;
    fs::rename(_place, _aside, missing);
    if (kind == Planted::link) {
      fs::create_directory_symlink(_elsewhere.path(), _place);
    } else {
      fs::create_directory(_place);
      giveAway(_place);
    }
  }
  PlantedFolder(const PlantedFolder&) = delete;
  PlantedFolder& operator=(const PlantedFolder&) = delete;
  ~PlantedFolder() {
    std::error_code ignored;
    fs::remove_all(_place, ignored);
    fs::rename(_aside, _place, ignored);
  }

  /// Where what is in the planted folder lies.
  fs::path inside() const { return _kind == Planted::link ? fs::path(_elsewhere.path()) : _place; }

  /// Puts a file into the planted folder, as its owner would, and gives its path.
  std::string write(const fs::path& name, std::string_view content) const {
    const fs::path file = inside() / name;
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << content;
    for (fs::path part = name; !part.empty(); part = part.parent_path()) giveAway(inside() / part);
    return file;
  }

 private:
  void giveAway(const fs::path& path) const {
    if (_kind == Planted::anotherUsersFolder) {
      ASSERT_EQ(chown(path.c_str(), kAnotherUser, kAnotherUser), 0);
    }
  }

  fs::path _place;
  fs::path _aside;
  Planted _kind;
  test::ScratchFolder _elsewhere;
};

fs::path under(const Ref<NSString>& base) {
  return fs::path(base->fileSystemRepresentation()) / "ZVFoundation";
}

Ref<NSDictionary> plantedPreferences() { return NSDictionary::dictionary({{"proxy", "planted"}}); }

/// Each use of a folder of the library's own, with what it must do when another user planted it.
const struct {
  const char* use;
  std::function<fs::path()> place;
  std::function<void(const PlantedFolder&, const std::string& tag)> expectRefused;
} kUses[] = {
    {"the temporary folder", [] { return under(userCacheDirectory()); },
     [](const PlantedFolder& planted, const std::string&) {
       EXPECT_FALSE(NSTemporaryDirectory());
       EXPECT_FALSE(fs::exists(planted.inside() / "TemporaryItems"));
     }},
    {"preferences", [] { return under(userConfigDirectory()); },
     [](const PlantedFolder& planted, const std::string& tag) {
       const std::string identifier = "planted-" + tag;
       const auto data = NSPropertyListSerialization::dataFromPropertyList(plantedPreferences());
       const std::string file = planted.write("Preferences/" + identifier + ".plist", data->view());
       EXPECT_FALSE(CFPreferencesCopyAppValue("proxy", identifier));
       CFPreferencesSetAppValue("own", "1", identifier);
       EXPECT_FALSE(CFPreferencesAppSynchronize(identifier));
       EXPECT_EQUAL_OBJECTS(dictionaryWithContentsOfFile(file), plantedPreferences());
     }},
    {"certificates", [] { return under(userDataDirectory()); },
     [](const PlantedFolder& planted, const std::string&) {
       const test::CertificateAuthority authority;
       const auto server = authority.issue();
       planted.write("Certificates/Trusted/root.pem", authority.root().pem);
       const auto chain = NSArray::array({test::toSecCertificate(server)});
       EXPECT_NE(SecTrust::evaluate(chain, "localhost")->result(), kSecTrustResultProceed);
       EXPECT_FALSE(SecCertificateAddToKeychain(test::toSecCertificate(server)));
       EXPECT_FALSE(fs::exists(planted.inside() / "Certificates/Stored"));
     }},
    {"known hosts", [] { return under(userDataDirectory()); },
     [](const PlantedFolder& planted, const std::string&) {
       // The key "one" of the type "t" for the server, and the key that it shows.
       const std::string line = "server t AAAAAXRvbmU=\n";
       const std::string list = planted.write("known_hosts", line);
       const test::CapturedLog log;
       EXPECT_TRUE(KnownHost("server", KnownHost::kDefaultPort).acceptKey(std::string("\0\0\0\1ttwo", 8)));
       EXPECT_EQ(test::contentsOfFile(list), line);
       EXPECT_TRUE(log.contains("could not be saved"));
     }},
};

void expectEveryUseRefuses(Planted kind, const std::string& tag) {
  for (const auto& [use, place, expectRefused] : kUses) {
    SCOPED_TRACE(use);
    const PlantedFolder planted(place(), kind);
    expectRefused(planted, tag);
  }
}

TEST(OwnFolders, ALinkInThePlaceOfOneIsNeitherReadNorWritten) {
  expectEveryUseRefuses(Planted::link, "link");
}

TEST(OwnFolders, AnotherUsersFolderInThePlaceOfOneIsNeitherReadNorWritten) {
  if (geteuid() != 0) GTEST_SKIP() << "Only root can make a folder that another user owns";
  expectEveryUseRefuses(Planted::anotherUsersFolder, "foreign");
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

}  // namespace
}  // namespace zv

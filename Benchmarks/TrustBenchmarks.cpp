#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Benchmarks/Support/SetUp.h"
#include "Tests/Support/Transfers.h"
#include "ZVFoundation/Platform/Files/UserFolders.h"
#include "ZVFoundation/Platform/Security/SecTrust.h"

namespace zv {
namespace {

namespace fs = std::filesystem;

constexpr int kUsers = 50'000;
constexpr int kCertificates = 200;

/// Files mounted over others, taken away again with the object.
class BindMounts {
 public:
  BindMounts() = default;
  BindMounts(const BindMounts&) = delete;
  BindMounts& operator=(const BindMounts&) = delete;
  ~BindMounts() {
    for (const std::string& place : _places) umount2(place.c_str(), MNT_DETACH);
  }

  void mountOver(const std::string& file, const std::string& place) {
    chmod(file.c_str(), S_IRUSR | S_IWUSR | S_IRGRP | S_IROTH);
    if (mount(file.c_str(), place.c_str(), nullptr, MS_BIND, nullptr) != 0) {
      throw bench::NotMeasured("the list of users could not be put in place of " + place);
    }
    _places.push_back(place);
  }

 private:
  std::vector<std::string> _places;
};

/// A machine of many users, each with a group of their own, whose name service asks the file of
/// users and then systemd's, as Debian's own settings do. It is this thread's alone, for as long as
/// it lives: its mounts are made in a namespace of the thread's own.
class ManyUsers {
 public:
  ManyUsers() {
    if (geteuid() != 0) throw bench::NotMeasured("only root can give the run a list of users of its own");
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      throw bench::NotMeasured("this machine allows no mount namespace");
    }
    constexpr int kFirstId = 100'000;
    std::string users = "root:x:0:0::/root:/bin/sh\n";
    std::string groups = "root:x:0:\n";
    for (int id = kFirstId; id < kFirstId + kUsers; ++id) {
      const std::string number = std::to_string(id);
      users += 'u' + number + ":x:" + number + ':' + number + "::/:/bin/sh\n";
      groups += 'u' + number + ":x:" + number + ":\n";
    }
    _mounts.mountOver(_folder.write("passwd", users), "/etc/passwd");
    _mounts.mountOver(_folder.write("group", groups), "/etc/group");
    _mounts.mountOver(_folder.write("nsswitch.conf", "passwd: files systemd\ngroup: files systemd\n"),
                      "/etc/nsswitch.conf");
  }

 private:
  test::ScratchFolder _folder;
  BindMounts _mounts;
};

/// The user's trusted and distrusted certificates: an authority's root among copies of it, as many
/// files as `kCertificates`, which a chain of that authority's is evaluated against.
struct UsersCertificates {
  UsersCertificates() {
    fs::create_directories(distrusted);
    fs::create_directories(trusted);
    for (int copy = 0; copy < kCertificates; ++copy) {
      std::ofstream(trusted / ("root-" + std::to_string(copy) + ".pem")) << authority.root().pem;
    }
  }

  /// Gives the folders `folderMode` and the files `fileMode`.
  void setModes(mode_t folderMode, mode_t fileMode) const {
    for (const fs::path& folder : {root, root / "Certificates", trusted, distrusted}) {
      chmod(folder.c_str(), folderMode);
    }
    for (const auto& entry : fs::directory_iterator(trusted)) chmod(entry.path().c_str(), fileMode);
  }

  const fs::path root = fs::path(userDataDirectory()->fileSystemRepresentation()) / "ZVFoundation";
  const fs::path trusted = root / "Certificates/Trusted";
  const fs::path distrusted = root / "Certificates/Distrusted";
  test::CertificateAuthority authority;
  Ref<NSArray> chain = NSArray::array({test::toSecCertificate(authority.issue())});
};

bench::Body evaluation(const UsersCertificates& certificates, mode_t folderMode, mode_t fileMode) {
  return [&certificates, folderMode, fileMode](benchmark::State& state) {
    certificates.setModes(folderMode, fileMode);
    for ([[maybe_unused]] auto iteration : state) {
      bench::require(SecTrust::evaluate(certificates.chain, "localhost")->result() == kSecTrustResultProceed);
    }
  };
}

/// As `umask 002` leaves what the user makes in a group of the user's own, which the reading must
/// judge, by a walk of all users, to be the user's alone; against what `umask 022` leaves.
const bench::Figure kGroupWritable(
    "Trust: evaluate, 200 group-writable certificates among 50,000 users / the same at 0644", "x", 1.5, [] {
      const ManyUsers users;
      const UsersCertificates certificates;
      const mode_t groupWritable = S_IRWXU | S_IRWXG | S_IROTH | S_IXOTH;
      const mode_t shared = S_IRWXU | S_IRGRP | S_IXGRP | S_IROTH | S_IXOTH;
      const mode_t groupWritableFile = S_IRUSR | S_IWUSR | S_IRGRP | S_IWGRP | S_IROTH;
      const mode_t sharedFile = S_IRUSR | S_IWUSR | S_IRGRP | S_IROTH;
      const double ratio = bench::ratioOf(evaluation(certificates, groupWritable, groupWritableFile),
                                          evaluation(certificates, shared, sharedFile));
      fs::remove_all(certificates.root / "Certificates");
      return ratio;
    });

}  // namespace
}  // namespace zv

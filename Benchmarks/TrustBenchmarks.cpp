#include <openssl/pem.h>
#include <openssl/x509_vfy.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "Benchmarks/Support/SetUp.h"
#include "Tests/Support/PrivateMounts.h"
#include "Tests/Support/Transfers.h"
#include "ZVFoundation/Platform/Files/UserFolders.h"
#include "ZVFoundation/Platform/Objects/CHandle.h"
#include "ZVFoundation/Platform/Security/SecTrust.h"

namespace zv {
namespace {

namespace fs = std::filesystem;

constexpr int kUsers = 50'000;
constexpr int kCertificates = 200;

/// A machine of many users, each with a group of their own, whose name service asks the file of
/// users and then systemd's, as Debian's own settings do. It is this thread's alone, for as long as
/// it lives: its mounts are made in a namespace of the thread's own.
class ManyUsers {
 public:
  ManyUsers() {
    if (const std::string obstacle = test::enterOwnMounts(); !obstacle.empty()) {
      throw bench::NotMeasured(obstacle);
    }
    constexpr int kFirstId = 100'000;
    std::string users = "root:x:0:0::/root:/bin/sh\n";
    std::string groups = "root:x:0:\n";
    for (int id = kFirstId; id < kFirstId + kUsers; ++id) {
      const std::string number = std::to_string(id);
      users += 'u' + number + ":x:" + number + ':' + number + "::/:/bin/sh\n";
      groups += 'u' + number + ":x:" + number + ":\n";
    }
    try {
      mountOver(_users, "passwd", users, "/etc/passwd");
      mountOver(_groups, "group", groups, "/etc/group");
      mountOver(_nameService, "nsswitch.conf", "passwd: files systemd\ngroup: files systemd\n",
                "/etc/nsswitch.conf");
    } catch (const std::system_error& failure) {
      throw bench::NotMeasured(failure.what());
    }
  }

 private:
  /// Writes `content` to a file of the run's own named `name`, readable by all, and mounts it at `place`.
  void mountOver(std::optional<test::BindMount>& mount, const std::string& name, const std::string& content,
                 const std::string& place) {
    const std::string file = _folder.write(name, content);
    chmod(file.c_str(), S_IRUSR | S_IWUSR | S_IRGRP | S_IROTH);
    mount.emplace(file, place, true);
  }

  test::ScratchFolder _folder;
  std::optional<test::BindMount> _users;
  std::optional<test::BindMount> _groups;
  std::optional<test::BindMount> _nameService;
};

/// The user's trusted and distrusted certificates: an authority's root among copies of it, as many
/// files as `files`, which a chain of that authority's is evaluated against.
struct UsersCertificates {
  explicit UsersCertificates(int files) {
    fs::create_directories(distrusted);
    fs::create_directories(trusted);
    for (int copy = 0; copy < files; ++copy) {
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
  test::Certificate server = authority.issue();
  Ref<NSArray> chain = NSArray::array({test::toSecCertificate(server)});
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
      const UsersCertificates certificates(kCertificates);
      const mode_t groupWritable = S_IRWXU | S_IRWXG | S_IROTH | S_IXOTH;
      const mode_t shared = S_IRWXU | S_IRGRP | S_IXGRP | S_IROTH | S_IXOTH;
      const mode_t groupWritableFile = S_IRUSR | S_IWUSR | S_IRGRP | S_IWGRP | S_IROTH;
      const mode_t sharedFile = S_IRUSR | S_IWUSR | S_IRGRP | S_IROTH;
      const double ratio = bench::ratioOf(evaluation(certificates, groupWritable, groupWritableFile),
                                          evaluation(certificates, shared, sharedFile));
      fs::remove_all(certificates.root / "Certificates");
      return ratio;
    });

using X509Handle = CHandle<X509, X509_free>;

X509Handle x509Of(const std::string& pem) {
  const CHandle<BIO, BIO_free> text(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
  return X509Handle(PEM_read_bio_X509(text.get(), nullptr, nullptr, nullptr));
}

/// What OpenSSL alone does for an evaluation: the system's roots and the user's authority in a new
/// store, and the server's certificate verified against them for the host.
bench::Body bareVerification(const UsersCertificates& certificates) {
  return [&certificates](benchmark::State& state) {
    const X509Handle root = x509Of(certificates.authority.root().pem);
    const X509Handle server = x509Of(certificates.server.pem);
    for ([[maybe_unused]] auto iteration : state) {
      const CHandle<X509_STORE, X509_STORE_free> store(X509_STORE_new());
      const CHandle<X509_STORE_CTX, X509_STORE_CTX_free> context(X509_STORE_CTX_new());
      X509_STORE_set_default_paths(store.get());
      X509_STORE_add_cert(store.get(), root.get());
      X509_STORE_CTX_init(context.get(), store.get(), server.get(), nullptr);
      X509_STORE_CTX_set_default(context.get(), "ssl_server");
      X509_VERIFY_PARAM_set1_host(X509_STORE_CTX_get0_param(context.get()), "localhost", 0);
      bench::require(X509_verify_cert(context.get()) == 1);
    }
  };
}

/// What every evaluation adds to OpenSSL's own work: reading the user's two lists, and checking the
/// folders that hold them and those above, up to the home.
const bench::Figure kEvaluation("Trust: evaluate with the user's lists / bare OpenSSL verification", "x", 1.5,
                                [] {
                                  const UsersCertificates certificates(1);
                                  const double ratio =
                                      bench::ratioOf(evaluation(certificates, S_IRWXU, S_IRUSR | S_IWUSR),
                                                     bareVerification(certificates));
                                  fs::remove_all(certificates.root / "Certificates");
                                  return ratio;
                                });

}  // namespace
}  // namespace zv

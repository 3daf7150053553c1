#include "Tests/Support/Servers/LDAPServer.h"

#include <filesystem>

namespace zv::test {
namespace {

constexpr const char* kEntry =
    "dn: o=Example\n"
    "objectClass: organization\n"
    "structuralObjectClass: organization\n"
    "o: Example\n"
    "description: An address book\n";

std::string unpacked(const std::string& path) { return sourcePath("build/slapd/" + path); }

/// The folder of the server's own library, whose name depends on the architecture.
std::string libraryFolder(const std::string& root) {
  for (const auto& file : std::filesystem::recursive_directory_iterator(root)) {
    if (file.path().filename().string().starts_with("libslapi")) return file.path().parent_path();
  }
  return root;
}

}  // namespace

LDAPServer::LDAPServer() {
  _folder.write("entries/o=example.ldif", kEntry);
  const std::string configuration = _folder.write(
      "slapd.conf", "include \"" + unpacked("etc/ldap/schema/core.schema") +
                        "\"\ndatabase ldif\nsuffix o=Example\ndirectory \"" + _folder / "entries" + "\"\n");
  // A debug level keeps it in the foreground.
  start({"env", "LD_LIBRARY_PATH=" + libraryFolder(unpacked("usr/lib")), unpacked("usr/sbin/slapd"), "-d",
         "none", "-f", configuration, "-h", url("/")});
}

}  // namespace zv::test

/*
 * Runs the SSH server script, with construction and key changes both going through
 * `changeHostKey`.
 */
#include "Tests/Support/Servers/SSHServer.h"

#include <filesystem>

namespace zv::test {

void SSHServer::changeHostKey(const std::string& keyType) {
  // Removing a file that does not exist is no error, so this also works before any key has been
  // made.
  std::filesystem::remove(_folder / "host_key");
  start(python({sourcePath("Tests/Support/Servers/ssh_server.py"), _folder.path(), std::to_string(port()),
                serverUser, serverPassword, keyType}));
}

std::string SSHServer::knownHostsLine() const {
  return "[" + std::string(loopbackHost) + "]:" + std::to_string(port()) + " " +
         contentsOfFile(_folder / "host_key.pub");
}

}  // namespace zv::test

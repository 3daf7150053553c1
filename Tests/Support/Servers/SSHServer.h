#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "Tests/Support/Servers/Server.h"

namespace zv::test {

/// AsyncSSH, serving SFTP and SCP to the account. Its "/" is the server's folder of files.
class SSHServer : public FileServer {
 public:
  /// Makes a new host key: "ssh-ed25519", "ecdsa-sha2-nistp256" or "ssh-rsa".
  explicit SSHServer(const std::string& keyType = "ssh-ed25519") { changeHostKey(keyType); }

  std::string sftpURL(std::string_view path = "/") const { return _port.url("sftp", path); }
  std::string scpURL(std::string_view path = "/") const { return _port.url("scp", path); }

  /// Restarts the server with a new host key.
  void changeHostKey(const std::string& keyType = "ssh-ed25519");
  /// The line of a known-hosts file, with its line break, that names the present key for this server.
  std::string knownHostsLine() const;

  /// Every password that a client has sent, right or wrong.
  std::vector<std::string> passwordsSeen() const { return linesOf("passwords.log"); }
  /// The path of every file that a client has opened.
  std::vector<std::string> filesOpened() const { return linesOf("opened.log"); }
};

}  // namespace zv::test

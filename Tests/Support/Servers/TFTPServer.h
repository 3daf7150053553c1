#pragma once

#include <string>
#include <string_view>

#include "Tests/Support/Servers/Server.h"

namespace zv::test {

/// Net::TFTPd, which never overwrites a file. It serves on a free UDP port; its TCP port only shows that it
/// is ready.
class TFTPServer : public FileServer {
 public:
  TFTPServer() {
    start(
        {"perl", sourcePath("Tests/Support/Servers/tftp_server.pl"), _folder.path(), std::to_string(port())});
  }

  std::string url(std::string_view path = "/") const {
    return "tftp://" + std::string(loopbackHost) + ":" + contentsOfFile(_folder / "udp_port") +
           std::string(path);
  }
};

}  // namespace zv::test

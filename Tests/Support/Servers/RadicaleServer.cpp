#include "Tests/Support/Servers/RadicaleServer.h"

namespace zv::test {

RadicaleServer::RadicaleServer() {
  start(python({
      "-m",
      "radicale",
      "--config",
      "",  //
      "--server-hosts",
      std::string(loopbackHost) + ":" + std::to_string(port()),  //
      "--storage-filesystem-folder",
      _folder / "collections",  //
      "--auth-type",
      "htpasswd",
      "--auth-htpasswd-encryption",
      "plain",
      "--auth-delay",
      "0",  //
      "--auth-htpasswd-filename",
      _folder.write("users", std::string(serverUser) + ":" + serverPassword),
  }));
}

std::string RadicaleServer::homeURL(std::string_view path) const {
  return url("/" + std::string(serverUser) + "/" + std::string(path));
}

}  // namespace zv::test

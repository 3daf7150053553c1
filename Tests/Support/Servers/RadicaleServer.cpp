/*
 * Writes the users file and the configuration that refers to it, both into the scratch folder,
 * before it starts Radicale on the reserved port.
 */
#include "Tests/Support/Servers/RadicaleServer.h"

#include <sstream>

namespace zv::test {

RadicaleServer::RadicaleServer() {
  std::ostringstream configuration;
  configuration << "[server]\nhosts = " << loopbackHost << ':' << port() << '\n'
                << "[storage]\nfilesystem_folder = " << _folder / "collections" << '\n'
                << "[auth]\ntype = htpasswd\nhtpasswd_encryption = plain\ndelay = 0\n"
                << "htpasswd_filename = "
                << _folder.write("users", std::string(serverUser) + ":" + serverPassword) << '\n';
  start(python({"-m", "radicale", "--config", _folder.write("radicale.conf", configuration.str())}));
}

// `path` goes without a leading slash: "work/a.ics" becomes the account's name, a slash and
// "work/a.ics".
std::string RadicaleServer::homeURL(std::string_view path) const {
  return url("/" + std::string(serverUser) + "/" + std::string(path));
}

}  // namespace zv::test

#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Tests/Support/Servers/Certificates.h"
#include "Tests/Support/Servers/Server.h"

namespace zv::test {

/// pyftpdlib, for the account only. With a certificate it is explicit FTPS, and insists on TLS.
class FTPServer : public FileServer {
 public:
  explicit FTPServer(const std::optional<Certificate>& certificate = {});

  /// An "ftp" URL, or an "ftps" one with a certificate.
  std::string url(std::string_view path = "/") const { return _port.url(_scheme, path); }
  /// Every command line that has arrived, such as "DELE a.ics", in order.
  std::vector<std::string> commands() const { return linesOf("commands.log"); }

 private:
  std::string _scheme;
};

}  // namespace zv::test

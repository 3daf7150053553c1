#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Tests/Support/Servers/Certificates.h"
#include "Tests/Support/Servers/HTTPRequest.h"
#include "Tests/Support/Servers/Server.h"

namespace zv::test {

/// Apache with mod_dav, on both loopback hosts. It keeps connections alive, and offers HTTP/2 over
/// TLS. Every path is open to reading and writing, but for these:
///
///     /basic/...  /digest/...     ask for the account in that way
///     /forbidden/...              answers 403
///     /redirect/307/a/b           redirects to /a/b, with 301, 302, 303, 307 or 308
///     /elsewhere/307/a/b          redirects to /a/b on `otherLoopbackHost`
///     /loop                       redirects to itself
class ApacheServer : public FileServer {
 public:
  struct Options {
    /// With a certificate, the server speaks TLS only.
    std::optional<Certificate> certificate = {};
    /// Further directives. Those of mod_alias, mod_headers and mod_mime are there too.
    std::string configuration = {};
    bool logsRequests = true;
  };

  struct LoggedRequest : HTTPRequest {
    /// 0 for a request that the server was stopped in.
    int status = 0;
  };

  ApacheServer() : ApacheServer(Options{}) {}
  explicit ApacheServer(const Options& options);

  std::string url(std::string_view path = "/", std::string_view host = loopbackHost) const {
    return _port.url(_scheme, path, host);
  }

  /// Restarts a server that speaks TLS with another certificate.
  void swapCertificate(const Certificate& certificate);

  /// Every request that has arrived, in order. Waits for the server to finish with them.
  std::vector<LoggedRequest> requests() const;
  /// The number of connections that have carried a request.
  int connectionCount() const;

 private:
  std::string configuration(const Options& options) const;
  void writeAccounts() const;
  void writeCertificate(const Certificate& certificate) const;
  std::vector<LoggedRequest> requestsSoFar() const;

  std::string _scheme;
};

}  // namespace zv::test

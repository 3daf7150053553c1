#pragma once

#include <string>
#include <vector>

#include "Tests/Support/Servers/Server.h"

namespace zv::test {

/// Tinyproxy.
class HTTPProxy : public Server {
 public:
  HTTPProxy();

  /// The value for `http_proxy` and its like.
  std::string url() const { return _port.url("http", ""); }
  /// The request lines that have arrived, such as "CONNECT 127.0.0.1:443 HTTP/1.1".
  std::vector<std::string> requests() const;
};

/// MicroSocks, a SOCKS 5 proxy.
class SOCKSProxy : public Server {
 public:
  SOCKSProxy();

  /// The value for `all_proxy`.
  std::string url() const { return _port.url("socks5", ""); }
  /// "host:port" of each connection that it has made.
  std::vector<std::string> destinations() const;
};

}  // namespace zv::test

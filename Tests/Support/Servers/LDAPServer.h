#pragma once

#include <string>
#include <string_view>

#include "Tests/Support/Servers/Server.h"

namespace zv::test {

/// slapd, which lets anyone read its one entry: "o=Example", described as "An address book".
class LDAPServer : public Server {
 public:
  LDAPServer();

  /// `query` is "/base?attributes?scope?filter".
  std::string url(std::string_view query) const { return _port.url("ldap", query); }
};

}  // namespace zv::test

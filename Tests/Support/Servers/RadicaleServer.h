#pragma once

#include <string>
#include <string_view>

#include "Tests/Support/Servers/Server.h"

namespace zv::test {

/// Radicale, a CalDAV server. It asks for the account with Basic, and answers in HTTP/1.0.
class RadicaleServer : public Server {
 public:
  RadicaleServer();

  std::string url(std::string_view path = "/") const { return _port.url("http", path); }
  /// The account's own collection, where it may make calendars, followed by `path`: "work/a.ics".
  std::string homeURL(std::string_view path = "") const;
};

}  // namespace zv::test

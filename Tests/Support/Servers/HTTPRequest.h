#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace zv::test {

/// A request as a server saw it.
struct HTTPRequest {
  std::string method;
  /// The path and query as they were sent, escapes included.
  std::string target;
  /// Such as "HTTP/1.1".
  std::string version;
  /// By lower-case name; the values of a repeated field are joined by ", ".
  std::map<std::string, std::string> headers;
  /// Only `ScriptedServer` keeps it.
  std::string body;
  /// Numbers the server's connections from 1.
  int connection = 0;

  /// The name is matched without regard to case.
  std::optional<std::string> header(std::string_view name) const;

  void readRequestLine(const std::string& line);
  void readHeaderLine(std::string_view line);
};

}  // namespace zv::test

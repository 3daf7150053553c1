#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Tests/Support/ChildProcess.h"
#include "Tests/Support/Environment.h"
#include "ZVFoundation/Platform/Files/FileDescriptor.h"

namespace zv::test {

/// The one account that every server knows.
inline constexpr const char* serverUser = "reader";
inline constexpr const char* serverPassword = "open-sesame";

/// `url` with "user" or "user:password" written into it; by default, the account.
inline std::string withLogin(std::string url,
                             const std::string& login = std::string(serverUser) + ':' + serverPassword) {
  return url.insert(url.find("//") + 2, login + '@');
}

inline std::string withScheme(const std::string& scheme, const std::string& url) {
  return scheme + url.substr(url.find(':'));
}

/// Where every server listens, and a second host for those that need one.
inline constexpr const char* loopbackHost = "127.0.0.1";
inline constexpr const char* otherLoopbackHost = "127.0.0.2";

/// A free TCP port that the kernel gives to nobody else for as long as the object lives.
/// Connections to it are refused until a server listens there, which it does with `SO_REUSEADDR`.
class ReservedPort {
 public:
  ReservedPort();

  int number() const { return _number; }
  /// "scheme://host:port" followed by `path`.
  std::string url(std::string_view scheme, std::string_view path, std::string_view host = loopbackHost) const;
  /// A socket that listens on the port of `loopbackHost`.
  FileDescriptor listen() const;
  bool acceptsConnections() const;

 private:
  FileDescriptor _socket;
  int _number = 0;
};

/// A real server in a process of its own, with a port and a folder of its own. It accepts
/// connections once it is constructed; one that cannot start throws what it printed.
class Server {
 public:
  int port() const { return _port.number(); }
  /// Kills the server, cutting its connections. The port stays reserved.
  void stop() { _process.reset(); }
  /// Starts the server anew, on the same port and with the files that it had.
  void restart();
  /// What the server has printed since it last started.
  std::string output() const;

 protected:
  Server() = default;
  ~Server() = default;

  bool isStopped() const { return !_process; }
  void start(std::vector<std::string> command);
  /// The lines of a file in the server's folder, up to the last complete one.
  std::vector<std::string> linesOf(std::string_view name) const;
  /// The system's interpreter, which is the one that sees the system's modules, with `arguments`.
  static std::vector<std::string> python(const std::vector<std::string>& arguments);

  ScratchFolder _folder;
  ReservedPort _port;

 private:
  std::vector<std::string> _command;
  std::optional<ChildProcess> _process;
};

/// A server of plain files, which a test can also reach behind its back. Paths are those of its
/// URLs, without escapes: "/calendar/a b.ics".
class FileServer : public Server {
 public:
  /// Where the file or folder is on disk.
  std::string localPath(std::string_view path) const;
  /// Makes the folders that lead to the file, too.
  void write(std::string_view path, std::string_view content) const;
  void makeFolder(std::string_view path) const;
  /// Empty when there is no such file.
  std::string read(std::string_view path) const { return contentsOfFile(localPath(path)); }
  bool has(std::string_view path) const;

 protected:
  FileServer() { makeFolder("/"); }
};

}  // namespace zv::test

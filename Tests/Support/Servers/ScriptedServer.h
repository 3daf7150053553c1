#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <list>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "Tests/Support/Servers/HTTPRequest.h"
#include "Tests/Support/Servers/Server.h"

namespace zv::test {

/// What a `ScriptedServer` sends for one request.
struct Reply {
  /// A well-formed reply. Each of `headers` is a line without its line break.
  static Reply withStatus(int status, std::string_view body = "",
                          const std::vector<std::string>& headers = {});
  /// Sends exactly `bytes`, then closes the connection.
  static Reply cutAfter(std::string bytes) { return {std::move(bytes), true}; }
  /// Sends exactly `bytes`, then says nothing until the client gives up or asks again.
  static Reply stallAfter(std::string bytes) { return {std::move(bytes), false}; }

  std::string bytes;
  bool closesConnection = false;
};

/// An HTTP server in the test's own process, for what real servers will not do.
class ScriptedServer {
 public:
  /// Runs on the connection's own thread, once the request has been read whole and recorded. It may
  /// block to hold the reply back, but must return for the server to be destroyed.
  using Script = std::function<Reply(const HTTPRequest&)>;

  explicit ScriptedServer(Script script);
  /// Gives the replies in turn, and the last one from then on.
  explicit ScriptedServer(std::vector<Reply> replies);
  ~ScriptedServer();

  int port() const { return _port.number(); }
  std::string url(std::string_view path = "/") const { return _port.url("http", path); }
  std::vector<HTTPRequest> requests() const;
  /// Counts those that carried no request too.
  int connectionCount() const;
  /// Waits until connection `number`, counted from 1, has ended; false when that takes `patience`.
  [[nodiscard]] bool waitForEndOf(int number, std::chrono::seconds patience = std::chrono::seconds(30)) const;

 private:
  struct Connection {
    FileDescriptor socket;
    std::jthread thread;
  };

  void acceptConnections();
  void serve(int socket, int number);

  const Script _script;
  const ReservedPort _port;
  const FileDescriptor _listener = _port.listen();
  mutable std::mutex _mutex;
  std::vector<HTTPRequest> _requests;
  std::list<Connection> _connections;
  std::vector<int> _endedConnections;
  mutable std::condition_variable _connectionEnded;
  std::thread _acceptor{&ScriptedServer::acceptConnections, this};
};

}  // namespace zv::test

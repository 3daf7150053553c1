/*
 * Serves scripted HTTP replies from threads inside the test process. One thread accepts
 * connections and gives each its own thread, which reads a request, records it, asks the script
 * for a reply and sends that, until either side ends the connection. The lists of requests,
 * connections and ended connections are shared between these threads and the test, and `_mutex`
 * guards them while the threads run.
 */
#include "Tests/Support/Servers/ScriptedServer.h"

#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <optional>

namespace zv::test {
namespace {

// Loops because `send` may take only part of the bytes. A client that has gone away ends it
// quietly; `MSG_NOSIGNAL` keeps that from raising SIGPIPE, which would kill the test process.
void sendAll(int socket, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t count = send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (count < 0 && errno != EINTR) return;
    if (count > 0) bytes.remove_prefix(static_cast<std::size_t>(count));
  }
}

// Bytes received beyond the present request stay in `_pending` for the next one, so a connection
// must keep one reader throughout.
class RequestReader {
 public:
  explicit RequestReader(int socket) : _socket(socket) {}

  /// Nothing when the connection ends before a request is complete.
  std::optional<HTTPRequest> next() {
    HTTPRequest request;
    request.readRequestLine(takeLine());
    for (std::string line; !(line = takeLine()).empty();) request.readHeaderLine(line);
    // A client that sends this header may hold its body back until it gets this answer, so it must
    // go out before the body is read.
    if (request.header("Expect") == "100-continue") sendAll(_socket, "HTTP/1.1 100 Continue\r\n\r\n");
    request.body =
        request.header("Transfer-Encoding") == "chunked"
            ? takeChunks()
            : take(std::strtoull(request.header("Content-Length").value_or("").c_str(), nullptr, 10));
    // One check at the end is enough: more is received only when something is missing, so
    // `_hasEnded` means that the request was cut short.
    if (_hasEnded) return std::nullopt;
    return request;
  }

 private:
  void receive() {
    char bytes[1 << 16];
    const ssize_t count = recv(_socket, bytes, sizeof bytes, 0);
    if (count > 0) _pending.append(bytes, static_cast<std::size_t>(count));
    _hasEnded = count == 0 || (count < 0 && errno != EINTR);
  }

  std::string take(std::size_t size) {
    while (_pending.size() < size && !_hasEnded) receive();
    std::string bytes = _pending.substr(0, size);
    _pending.erase(0, size);
    return bytes;
  }

  std::string takeLine() {
    while (_pending.find("\r\n") == std::string::npos && !_hasEnded) receive();
    // Once the connection has ended without a line break, the position is `npos` and this takes
    // all that is left. Later calls return empty lines, which ends the loops of the callers.
    std::string line = take(_pending.find("\r\n"));
    take(2);
    return line;
  }

  // For "5", "hello", "0" and an empty line, it takes five bytes and the line break after them,
  // then reads size 0, takes the empty line and returns "hello".
  std::string takeChunks() {
    std::string body;
    for (;;) {
      const std::size_t size = std::strtoull(takeLine().c_str(), nullptr, 16);
      body += take(size);
      takeLine();
      if (size == 0) return body;
    }
  }

  int _socket;
  std::string _pending;
  bool _hasEnded = false;
};

ScriptedServer::Script inTurn(std::vector<Reply> replies) {
  // The counter is shared because a `std::function` must be copyable and an atomic is not; it is
  // atomic because connections call the script at the same time. Two replies are used in the order
  // 0, 1, 1, and so on. There must be at least one.
  return [replies = std::move(replies), turn = std::make_shared<std::atomic<std::size_t>>()](
             const HTTPRequest&) { return replies.at(std::min((*turn)++, replies.size() - 1)); };
}

}  // namespace

Reply Reply::withStatus(int status, std::string_view body, const std::vector<std::string>& headers) {
  std::string bytes = "HTTP/1.1 " + std::to_string(status) + " Scripted\r\n";
  for (const std::string& header : headers) bytes += header + "\r\n";
  bytes += "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
  return {bytes.append(body)};
}

// `_acceptor` is declared last, so its thread starts only after the script, the listener and the
// lists exist.
ScriptedServer::ScriptedServer(Script script) : _script(std::move(script)) {}

ScriptedServer::ScriptedServer(std::vector<Reply> replies) : ScriptedServer(inTurn(std::move(replies))) {}

ScriptedServer::~ScriptedServer() {
  // Wakes the accepting thread, whose `accept4` then fails. It is joined first so that
  // `_connections` can no longer grow, and is read below without the lock. Holding the lock while
  // joining would deadlock, since `serve` takes it before it ends.
  shutdown(_listener.get(), SHUT_RDWR);
  _acceptor.join();
  for (Connection& connection : _connections) shutdown(connection.socket.get(), SHUT_RDWR);
  for (Connection& connection : _connections) connection.thread.join();
}

std::vector<HTTPRequest> ScriptedServer::requests() const {
  const std::lock_guard lock(_mutex);
  return _requests;
}

int ScriptedServer::connectionCount() const {
  const std::lock_guard lock(_mutex);
  return static_cast<int>(_connections.size());
}

bool ScriptedServer::waitForEndOf(int number, std::chrono::seconds patience) const {
  std::unique_lock lock(_mutex);
  return _connectionEnded.wait_for(lock, patience,
                                   [&] { return std::ranges::count(_endedConnections, number) > 0; });
}

void ScriptedServer::acceptConnections() {
  for (;;) {
    const int socket = accept4(_listener.get(), nullptr, nullptr, SOCK_CLOEXEC);
    if (socket < 0 && (errno == EINTR || errno == ECONNABORTED)) continue;
    if (socket < 0) return;
    // Held until the connection is in the list. Its thread may start earlier, but needs the lock
    // to record a request, so a recorded request always belongs to a counted connection.
    const std::lock_guard lock(_mutex);
    const int number = static_cast<int>(_connections.size()) + 1;
    _connections.push_back({FileDescriptor(socket), std::jthread([=, this] { serve(socket, number); })});
  }
}

void ScriptedServer::serve(int socket, int number) {
  RequestReader reader(socket);
  while (std::optional<HTTPRequest> request = reader.next()) {
    request->connection = number;
    {
      const std::lock_guard lock(_mutex);
      _requests.push_back(*request);
    }
    // Runs without the lock, so a script that blocks does not hold up other connections or a test
    // that calls `requests`.
    const Reply reply = _script(*request);
    sendAll(socket, reply.bytes);
    if (reply.closesConnection) break;
  }
  // Ends the connection for the client but leaves the descriptor open. The `Connection` owns it,
  // and its number must not be reused while the destructor may still shut it down.
  shutdown(socket, SHUT_RDWR);
  {
    const std::lock_guard lock(_mutex);
    _endedConnections.push_back(number);
  }
  _connectionEnded.notify_all();
}

}  // namespace zv::test

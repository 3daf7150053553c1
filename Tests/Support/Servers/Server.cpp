/*
 * Launches real servers as child processes on a port reserved beforehand, and reads back their
 * logs and files. The port is known from construction on, so a subclass can write it into a
 * configuration before it calls `start`. That keeps the command for later restarts and returns
 * once the port accepts connections. Logs and served files share the server's scratch folder.
 */
#include "Tests/Support/Servers/Server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <thread>

namespace zv::test {
namespace {

using namespace std::chrono_literals;

constexpr auto kLongestStart = 60s;

void check(int result, const char* call) {
  if (result < 0) throw std::system_error(errno, std::generic_category(), call);
}

sockaddr_in socketAddress(in_addr_t host, int port) {
  return {AF_INET, htons(static_cast<std::uint16_t>(port)), {htonl(host)}, {}};
}

FileDescriptor newSocket() {
  FileDescriptor socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  check(socket.get(), "socket");
  return socket;
}

FileDescriptor boundSocket(const sockaddr_in& address) {
  FileDescriptor socket = newSocket();
  const int on = 1;
  // On Linux this lets a second socket bind a port that is already bound, provided that both set
  // the option and neither listens. The reserving socket does so too, which is what lets a server
  // bind the port while it is held.
  check(setsockopt(socket.get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on), "setsockopt");
  check(bind(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address), "bind");
  return socket;
}

}  // namespace

// The socket never listens. Bound to every address, it holds the port for all loopback hosts.
ReservedPort::ReservedPort() : _socket(boundSocket(socketAddress(INADDR_ANY, 0))) {
  sockaddr_in address{};
  socklen_t size = sizeof address;
  // Binding to port 0 made the kernel choose a free port, so the number has to be asked for.
  check(getsockname(_socket.get(), reinterpret_cast<sockaddr*>(&address), &size), "getsockname");
  _number = ntohs(address.sin_port);
}

std::string ReservedPort::url(std::string_view scheme, std::string_view path, std::string_view host) const {
  std::ostringstream url;
  url << scheme << "://" << host << ':' << _number << path;
  return url.str();
}

FileDescriptor ReservedPort::listen() const {
  FileDescriptor socket = boundSocket(socketAddress(INADDR_LOOPBACK, _number));
  check(::listen(socket.get(), SOMAXCONN), "listen");
  return socket;
}

bool ReservedPort::acceptsConnections() const {
  const sockaddr_in address = socketAddress(INADDR_LOOPBACK, _number);
  // The socket is a temporary that closes at the end of this statement, so each successful probe
  // reaches the server as a connection without a request.
  return connect(newSocket().get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

void Server::start(std::vector<std::string> command) {
  _command = std::move(command);
  restart();
}

void Server::restart() {
  // The old process has to go first, as it still occupies the port and writes to the same logs.
  stop();
  _process.emplace(_command, ChildProcess::Options{.outputPath = _folder.write("output.log"),
                                                   .errorPath = _folder.write("errors.log")});
  const auto deadline = std::chrono::steady_clock::now() + kLongestStart;
  while (!_port.acceptsConnections()) {
    // A server that exits early, over a bad configuration for instance, fails at once with its
    // output instead of using up the whole minute.
    if (!_process->isRunning() || std::chrono::steady_clock::now() > deadline) {
      throw std::runtime_error(_command.front() + " did not start to listen:\n" + output());
    }
    std::this_thread::sleep_for(5ms);
  }
}

std::string Server::output() const {
  return contentsOfFile(_folder / "output.log") + contentsOfFile(_folder / "errors.log");
}

std::vector<std::string> Server::linesOf(std::string_view name) const {
  std::istringstream text(contentsOfFile(_folder / name));
  std::vector<std::string> lines;
  // Reaching the end of the file means that the last line has no line break yet, so it is dropped
  // as half written: "a\nb" gives only "a".
  for (std::string line; std::getline(text, line) && !text.eof();) lines.push_back(line);
  return lines;
}

std::vector<std::string> Server::python(const std::vector<std::string>& arguments) {
  // `-I` shuts out Python's environment variables and the user's own packages, and `-B` keeps it
  // from writing bytecode files next to the scripts.
  std::vector<std::string> command = {"/usr/bin/python3", "-I", "-B"};
  command.insert(command.end(), arguments.begin(), arguments.end());
  return command;
}

std::string FileServer::localPath(std::string_view path) const {
  // `path` must start with a slash, since it is joined to "files" as it is: "/a/b" becomes
  // "files/a/b".
  return _folder / ("files" + std::string(path));
}

void FileServer::write(std::string_view path, std::string_view content) const {
  _folder.write("files" + std::string(path), content);
}

void FileServer::makeFolder(std::string_view path) const {
  // Makes missing parents too, and accepts a folder that already exists.
  std::filesystem::create_directories(localPath(path));
}

bool FileServer::has(std::string_view path) const { return std::filesystem::exists(localPath(path)); }

}  // namespace zv::test

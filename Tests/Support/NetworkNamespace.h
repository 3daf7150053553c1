#pragma once

#include <chrono>
#include <string>

#include "ZVFoundation/Platform/Files/FileDescriptor.h"

namespace zv::test {

/// Runs the current test again in a process with a network of its own, where it is root and only
/// the loopback link exists. Names resolve from `setHosts`, then from a name server on 127.0.0.1.
///
/// True in that process. In the first one it is false, and the test has been given the other's
/// result, or has been skipped because the machine forbids namespaces.
///
///     if (!enterNetworkNamespace()) return;
[[nodiscard]] bool enterNetworkNamespace();

/// Replaces the lines of the namespace's hosts file.
void setHosts(const std::string& lines);

/// Replaces the options of the namespace's resolver, such as "timeout:5 attempts:2".
void setResolverOptions(const std::string& options);

/// The hosts line that gives the machine's own name, which some libraries look up as they start.
std::string machineNameLine();

/// The name server on 127.0.0.1, which hears every query and answers none, so that a look-up lasts as
/// long as the resolver's options let it. Only inside the namespace.
class SilentNameServer {
 public:
  SilentNameServer();

  /// Waits until a query has come, and drops every query that has; false when none came in `patience`.
  [[nodiscard]] bool waitForQuery(std::chrono::seconds patience = std::chrono::seconds(30));
  void dropQueries();

 private:
  FileDescriptor _socket;
};

/// Runs commands of `ip`, one to a line, and throws when one fails.
void configureNetwork(const std::string& commands);

}  // namespace zv::test

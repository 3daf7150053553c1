#pragma once

#include <string>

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

/// Runs commands of `ip`, one to a line, and throws when one fails.
void configureNetwork(const std::string& commands);

}  // namespace zv::test

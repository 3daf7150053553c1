/*
 * Runs the two proxies in the foreground and recovers what they were asked for from their own log
 * output, by cutting a marked part out of each matching line.
 */
#include "Tests/Support/Servers/Proxies.h"

#include <sstream>

namespace zv::test {
namespace {

/// Of each line that holds `mark`, what follows the first `separator` from there on.
std::vector<std::string> entries(const std::vector<std::string>& lines, std::string_view mark,
                                 std::string_view separator) {
  std::vector<std::string> found;
  for (const std::string& line : lines) {
    // A missing `mark` makes the inner search return `npos`, from which the outer one finds
    // nothing either, so the line is skipped.
    const std::size_t position = line.find(separator, line.find(mark));
    if (position != std::string::npos) found.push_back(line.substr(position + separator.size()));
  }
  return found;
}

}  // namespace

HTTPProxy::HTTPProxy() {
  std::ostringstream configuration;
  // `requests` depends on this log level, at which Tinyproxy logs the request lines.
  configuration << "Listen " << loopbackHost << "\nPort " << port() << "\nTimeout 300\nLogLevel Connect\n";
  start({"tinyproxy", "-d", "-c", _folder.write("tinyproxy.conf", configuration.str())});
}

std::vector<std::string> HTTPProxy::requests() const {
  return entries(linesOf("output.log"), "Request (file descriptor", "): ");
}

SOCKSProxy::SOCKSProxy() { start({"microsocks", "-i", loopbackHost, "-p", std::to_string(port())}); }

std::vector<std::string> SOCKSProxy::destinations() const {
  // The separator lies within the mark itself, so the result is whatever comes right after
  // "connected to ".
  return entries(linesOf("errors.log"), "connected to ", " to ");
}

}  // namespace zv::test

/*
 * Turns the lines of a request into its fields, lowering header names both when storing and when
 * looking up, so that their case does not matter.
 */
#include "Tests/Support/Servers/HTTPRequest.h"

#include <algorithm>
#include <cctype>
#include <sstream>

namespace zv::test {
namespace {

std::string lowercase(std::string_view text) {
  std::string result(text);
  // The parameter is `unsigned char` because `tolower` is undefined for negative values.
  std::ranges::transform(result, result.begin(), [](unsigned char c) { return std::tolower(c); });
  return result;
}

}  // namespace

std::optional<std::string> HTTPRequest::header(std::string_view name) const {
  const auto found = headers.find(lowercase(name));
  if (found == headers.end()) return std::nullopt;
  return found->second;
}

void HTTPRequest::readRequestLine(const std::string& line) {
  std::istringstream(line) >> method >> target >> version;
}

void HTTPRequest::readHeaderLine(std::string_view line) {
  const std::string_view name = line.substr(0, line.find(':'));
  // For "Host: a" the search starts at 5, behind the colon, and finds the value at 6. An empty
  // value finds nothing, and `min` then yields an empty view where `substr` would throw.
  const std::string_view value =
      line.substr(std::min(line.find_first_not_of(' ', name.size() + 1), line.size()));
  const auto [field, isNew] = headers.try_emplace(lowercase(name), value);
  if (!isNew) field->second.append(", ").append(value);
}

}  // namespace zv::test

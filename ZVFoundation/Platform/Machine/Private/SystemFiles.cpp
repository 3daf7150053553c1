#include "ZVFoundation/Platform/Machine/Private/SystemFiles.h"

#include <fcntl.h>

#include <algorithm>
#include <array>
#include <cerrno>

#include "ZVFoundation/Platform/Files/FileDescriptor.h"

namespace zv {

std::optional<std::string> readSystemFile(const std::filesystem::path& file) {
  const FileDescriptor descriptor(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
  if (!descriptor) return std::nullopt;

  std::string content;
  std::array<char, 4096> buffer;
  while (const auto count = descriptor.read(buffer.data(), buffer.size())) {
    content.append(buffer.data(), *count);
    if (*count < buffer.size()) return content;
  }
  return std::nullopt;
}

std::optional<std::string> readAttribute(const std::filesystem::path& file) {
  constexpr std::string_view kWhiteSpace = " \t\n";
  auto value = readSystemFile(file);
  if (value) {
    value->erase(value->find_last_not_of(kWhiteSpace) + 1);
    value->erase(0, value->find_first_not_of(kWhiteSpace));
  }
  return value;
}

std::optional<std::vector<std::filesystem::path>> listSystemFolder(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> items;
  std::error_code error;
  for (std::filesystem::directory_iterator item(folder, error), end; item != end; item.increment(error)) {
    items.push_back(item->path());
  }
  if (error) {
    errno = error.value();
    return std::nullopt;
  }
  std::ranges::sort(items);
  return items;
}

std::string_view valueAfterLabel(std::string_view lines, std::string_view label) {
  while (!lines.empty()) {
    const std::string_view line = lines.substr(0, lines.find('\n'));
    if (line.starts_with(label)) return line.substr(label.size());
    lines.remove_prefix(std::min(line.size() + 1, lines.size()));
  }
  return "";
}

}  // namespace zv

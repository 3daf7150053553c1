#pragma once

#include <charconv>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zv {

/// The whole of a small file, whatever size it claims to have. Nothing, and `errno`, on failure.
std::optional<std::string> readSystemFile(const std::filesystem::path& file);

/// The value in a file that holds one, without the white space around it. Nothing on failure.
std::optional<std::string> readAttribute(const std::filesystem::path& file);

/// The items of a folder, sorted by name. Nothing, and `errno`, on failure.
std::optional<std::vector<std::filesystem::path>> listSystemFolder(const std::filesystem::path& folder);

/// The rest of the first line that begins with `label`; empty when there is none.
std::string_view valueAfterLabel(std::string_view lines, std::string_view label);

/// The number with which `text` begins.
template <class Number>
std::optional<Number> leadingNumber(std::string_view text, int base = 10) {
  Number number{};
  const auto result = std::from_chars(text.data(), text.data() + text.size(), number, base);
  return result.ec == std::errc() ? std::optional(number) : std::nullopt;
}

/// False also when the item cannot be examined.
inline bool isPresent(const std::filesystem::path& item) {
  std::error_code ignored;
  return std::filesystem::exists(item, ignored);
}

}  // namespace zv

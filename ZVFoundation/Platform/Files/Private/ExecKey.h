#pragma once

#include <optional>
#include <string>
#include <vector>

namespace zv {

/// The value of a desktop entry's `Exec` key that runs exactly this command, whatever bytes it holds.
std::string execKeyForCommand(const std::vector<std::string>& command);

/// The file of the program that an `Exec` value runs; nothing when it is not installed.
std::optional<std::string> programOfExecKey(const std::string& value);

}  // namespace zv

#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zv {

struct ProcessEntry {
  pid_t identifier = 0;
  uid_t realUserID = 0;
  bool isZombie = false;
  /// As the kernel keeps it, cut to 15 bytes.
  std::string commandName;
};

/// The processes that this user may see, by ascending identifier; one that ends meanwhile is left
/// out. Nothing, and `errno`, when the table cannot be read.
std::optional<std::vector<ProcessEntry>> readProcessTable();

/// Sees past the kernel's cut: the rest of a long name is taken from the process's command line,
/// and where that no longer tells it, the part that the kernel kept decides.
bool commandNameBeginsWith(const ProcessEntry& process, std::string_view prefix);

}  // namespace zv

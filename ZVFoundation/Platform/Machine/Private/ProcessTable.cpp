#include "ZVFoundation/Platform/Machine/Private/ProcessTable.h"

#include <glib.h>

#include <algorithm>
#include <cerrno>
#include <sstream>

#include "ZVFoundation/Platform/Machine/Private/SystemFiles.h"
#include "ZVFoundation/Platform/Machine/SystemRoot.h"
#include "ZVFoundation/Platform/Objects/CHandle.h"

namespace zv {
namespace {

constexpr std::size_t kKeptNameLength = 15;

std::filesystem::path processesFolder() { return SystemRoot::current() / "proc"; }

/// True for the errors of a process that has ended or is hidden from this user.
bool isOutOfSight(int error) {
  return error == ENOENT || error == ESRCH || error == EACCES || error == EPERM;
}

/// A process whose first thread has ended shows as a zombie while its other threads work on.
bool isZombie(std::string_view status) {
  const std::string_view state = valueAfterLabel(status, "State:\t");
  return (state.starts_with('Z') || state.starts_with('X')) &&
         leadingNumber<int>(valueAfterLabel(status, "Threads:\t")).value_or(1) <= 1;
}

/// The status file escapes the line feeds of a name, so no name can pose as another line.
std::optional<ProcessEntry> entryFromStatus(pid_t identifier, std::string_view status) {
  const auto user = leadingNumber<uid_t>(valueAfterLabel(status, "Uid:\t"));
  if (!user) return std::nullopt;
  const CHandle<char, g_free> name(g_strcompress(std::string(valueAfterLabel(status, "Name:\t")).c_str()));
  return ProcessEntry{identifier, *user, isZombie(status), name.get()};
}

/// A script's name follows that of its interpreter, so every argument is a candidate.
std::optional<std::string> uncutCommandName(const ProcessEntry& process) {
  const auto file = processesFolder() / std::to_string(process.identifier) / "cmdline";
  std::istringstream arguments(readSystemFile(file).value_or(""));
  for (std::string argument; std::getline(arguments, argument, '\0');) {
    std::string name = std::filesystem::path(argument).filename();
    if (name.starts_with(process.commandName)) return name;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::vector<ProcessEntry>> readProcessTable() {
  const auto folders = listSystemFolder(processesFolder());
  if (!folders) return std::nullopt;

  std::vector<ProcessEntry> table;
  for (const auto& folder : *folders) {
    const auto identifier = leadingNumber<pid_t>(folder.filename().native());
    if (!identifier) continue;
    const auto status = readSystemFile(folder / "status");
    if (!status && !isOutOfSight(errno)) return std::nullopt;
    if (auto entry = entryFromStatus(*identifier, status.value_or(""))) table.push_back(std::move(*entry));
  }
  if (table.empty()) {  // Not even this process: procfs is not mounted.
    errno = ENOENT;
    return std::nullopt;
  }
  std::ranges::sort(table, {}, &ProcessEntry::identifier);
  return table;
}

bool commandNameBeginsWith(const ProcessEntry& process, std::string_view prefix) {
  if (process.commandName.starts_with(prefix)) return true;
  if (process.commandName.size() != kKeptNameLength || !prefix.starts_with(process.commandName)) return false;
  const auto name = uncutCommandName(process);
  return !name || name->starts_with(prefix);
}

}  // namespace zv

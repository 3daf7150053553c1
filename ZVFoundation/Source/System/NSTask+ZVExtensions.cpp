#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "ZVFoundation/Platform/Machine/Private/ProcessTable.h"
#include "ZVFoundation/Platform/Objects/NSException.h"
#include "ZVFoundation/Platform/Objects/Private/SharedOutput.h"
#include "ZVFoundation/Source/System/NSTask+ZVExtensions.h"

namespace zv {
namespace {

constexpr std::size_t kSignificantCharacters = 16;

std::optional<std::vector<ProcessEntry>> processTable() {
  auto table = readProcessTable();
  if (!table) {
    std::array<char, 256> buffer{};
    writeToSharedStream(stderr,
                        std::string("sysctl: ") + strerror_r(errno, buffer.data(), buffer.size()) + "\n");
  }
  return table;
}

bool isLowSurrogate(unichar unit) { return (unit & 0xFC00) == 0xDC00; }

/// The cut never splits a surrogate pair, as half of one would match no name. Nothing when the
/// name holds a lone surrogate that stands for no byte, which no command name holds.
std::optional<std::string> significantBytes(std::u16string_view name) {
  const bool splitsPair =
      name.size() > kSignificantCharacters && isLowSurrogate(name[kSignificantCharacters]);
  return encodeFileName(name.substr(0, kSignificantCharacters - (splitsPair ? 1 : 0)));
}

Ref<NSMutableIndexSet> matchingProcesses(const Ref<NSString>& taskName, std::optional<uid_t> user) {
  NSParameterAssert(taskName, "taskName");
  const std::optional<std::string> prefix = significantBytes(taskName->characters());
  auto identifiers = make<NSMutableIndexSet>();
  if (!prefix) return identifiers;
  const auto table = processTable();
  if (!table) return nullptr;

  for (const ProcessEntry& process : *table) {
    if (process.isZombie || (user && process.realUserID != *user)) continue;
    if (commandNameBeginsWith(process, *prefix)) identifiers->addIndex(process.identifier);
  }
  return identifiers;
}

}  // namespace

pid_t processIdentifierOfTaskWithName(const Ref<NSString>& taskName) {
  return processIdentifierOfTaskWithName(taskName, false, 0);
}

pid_t processIdentifierOfTaskWithName(const Ref<NSString>& taskName, uid_t userID) {
  return processIdentifierOfTaskWithName(taskName, true, userID);
}

pid_t processIdentifierOfTaskWithName(const Ref<NSString>& taskName, bool checkUserIDToo, uid_t userID) {
  const auto identifiers = matchingProcesses(taskName, checkUserIDToo ? std::optional(userID) : std::nullopt);
  if (!identifiers) return ZVProcessTableUnreadable;
  return identifiers->count() == 0 ? ZVNoSuchProcess : static_cast<pid_t>(*identifiers->begin());
}

Ref<NSMutableIndexSet> processIdentifiersOfTaskWithName(const Ref<NSString>& taskName, uid_t userID) {
  return matchingProcesses(taskName, userID);
}

NSUInteger numberOfRunningProcessesWithName(const Ref<NSString>& taskName, uid_t userID) {
  const auto identifiers = processIdentifiersOfTaskWithName(taskName, userID);
  return identifiers ? identifiers->count() : 0;
}

bool isProcessWithProcessIdentifierRunning(pid_t thePID) {
  NSParameterAssert(thePID > 0, "thePID > 0");
  const auto table = processTable();
  return table && std::ranges::binary_search(*table, thePID, {}, &ProcessEntry::identifier);
}

}  // namespace zv

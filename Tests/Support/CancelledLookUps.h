#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "Tests/Support/NetworkNamespace.h"

namespace zv::test {

/// Far below any resolver's time-out, and far above what ending a thread takes under a sanitizer.
inline constexpr auto kPromptly = std::chrono::seconds(2);

/// What a thread that the host cancels while a name is looked up leaves behind: nothing, or what went
/// wrong. `transfer` runs on a thread of its own, for a name that `nameServer` never answers, and the
/// thread is cancelled as soon as a query has come. The thread must end within `patience`; `next`,
/// from another thread, must then give `expected`; and the process's threads and descriptors, less
/// those that `keptByServers` gives, must come back to their count before `transfer` once the
/// resolver has given up.
std::string afterCancellationDuringALookUp(SilentNameServer& nameServer,
                                           const std::function<void()>& transfer,
                                           const std::function<std::string()>& next,
                                           const std::string& expected,
                                           const std::function<int()>& keptByServers,
                                           std::chrono::seconds patience = kPromptly);

}  // namespace zv::test

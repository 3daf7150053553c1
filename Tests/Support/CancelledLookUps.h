#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "Tests/Support/NetworkNamespace.h"

namespace zv::test {

/// Far below any resolver's time-out, and far above what ending a thread takes under a sanitizer.
inline constexpr auto kPromptly = std::chrono::seconds(2);

/// Runs `transfer` on a thread of its own, and cancels the thread as soon as `nameServer` hears a
/// query. Gives what went wrong, or nothing: the thread must end within `patience`, without returning.
std::string cancelDuringALookUp(SilentNameServer& nameServer, const std::function<void()>& transfer,
                                std::chrono::seconds patience = kPromptly);

/// What `request` gives on a thread of its own, or what went wrong: it must end within a minute.
std::string outcomeOnAnotherThread(const std::function<std::string()>& request);

/// What a thread that the host cancels while a name is looked up leaves behind: nothing, or what went
/// wrong. The thread of `transfer` must end promptly (`cancelDuringALookUp`); `next`, from another
/// thread, must then give `expected`; and the process's threads and descriptors, less those that
/// `keptByServers` gives, must come back to their count before `transfer` once the resolver has given
/// up.
std::string afterCancellationDuringALookUp(SilentNameServer& nameServer,
                                           const std::function<void()>& transfer,
                                           const std::function<std::string()>& next,
                                           const std::string& expected,
                                           const std::function<int()>& keptByServers);

}  // namespace zv::test

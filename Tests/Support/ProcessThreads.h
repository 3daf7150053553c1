#pragma once

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <tuple>

#include "Tests/Support/Waiting.h"

namespace zv::test {

/// The ids of the process's threads that still run: those that the kernel lists and that still
/// have an address space. A thread that has been joined is still listed for a moment, until the
/// kernel has reaped it, as the join returns as soon as the thread's id is cleared; by then, or a
/// moment later, it has let go of its memory, and its sizes read as none.
inline std::set<std::string> runningThreads() {
  std::set<std::string> threads;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    std::size_t pages = 0;
    if (std::ifstream(task.path() / "statm") >> pages && pages > 0) threads.insert(task.path().filename());
  }
  return threads;
}

/// The number of `runningThreads`.
inline std::ptrdiff_t threadsOfProcess() { return static_cast<std::ptrdiff_t>(runningThreads().size()); }

/// The number of the process's threads once it is at most `count`, or after `seconds` at the latest,
/// for the moment in which a joined thread may still hold its memory.
inline std::ptrdiff_t threadsOfProcessOnceAtMost(std::ptrdiff_t count, double seconds = 10) {
  std::ptrdiff_t threads = 0;
  std::ignore = waitUntil([&] { return (threads = threadsOfProcess()) <= count; }, seconds);
  return threads;
}

}  // namespace zv::test

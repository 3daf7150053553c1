#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <iterator>
#include <thread>

namespace zv::test {

/// The number of the process's threads that the kernel lists.
inline std::ptrdiff_t threadsOfProcess() {
  return std::distance(std::filesystem::directory_iterator("/proc/self/task"), {});
}

/// The number of the process's threads once it is at most `count`, or after `seconds` at the latest.
/// A thread that has been joined is still listed for a moment, until the kernel has reaped it: the
/// join returns as soon as the thread's id is cleared.
inline std::ptrdiff_t threadsOfProcessOnceAtMost(std::ptrdiff_t count, double seconds = 10) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  std::ptrdiff_t threads = threadsOfProcess();
  while (threads > count && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    threads = threadsOfProcess();
  }
  return threads;
}

}  // namespace zv::test

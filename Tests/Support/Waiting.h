#pragma once

#include <chrono>
#include <thread>

namespace zv::test {

/// Asks `isDone` every millisecond until it holds, for `seconds` at most, and gives its last answer.
/// For what another thread finishes in its own time, after it has told the test what the test waits
/// for: a count that it raises as it cleans up, or a thread that is still on its way out. The bound
/// only matters when the awaited thing never happens, so it is generous.
template <class Condition>
[[nodiscard]] bool waitUntil(Condition isDone, double seconds = 10) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!isDone()) {
    if (std::chrono::steady_clock::now() >= deadline) return isDone();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

}  // namespace zv::test

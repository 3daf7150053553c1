#include "Tests/Support/Doubles.h"

#include <algorithm>
#include <chrono>

#include "ZVFoundation/Platform/Scheduling/NSRunLoop.h"
#include "ZVFoundation/Platform/Values/NSString.h"

namespace zv::test {

void CapturedLog::Sink::write(const Ref<NSString>& message) {
  const std::lock_guard lock(mutex);
  entries.push_back(message->UTF8String());
}

std::vector<std::string> CapturedLog::entries() const {
  const std::lock_guard lock(_sink->mutex);
  return _sink->entries;
}

bool CapturedLog::contains(std::string_view text) const {
  const std::vector<std::string> all = entries();
  return std::any_of(all.begin(), all.end(),
                     [&](const auto& entry) { return entry.find(text) != std::string::npos; });
}

bool runUntil(const std::function<bool()>& isDone, NSTimeInterval seconds) {
  // The condition may be met by another thread, which does not wake this loop.
  constexpr NSTimeInterval kLongestSleep = 0.01;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!isDone()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    NSRunLoop::currentRunLoop()->runMode(NSDefaultRunLoopMode,
                                         NSDate::dateWithTimeIntervalSinceNow(kLongestSleep));
  }
  return true;
}

void runPendingCalls() {
  while (NSRunLoop::currentRunLoop()->runMode(NSDefaultRunLoopMode, NSDate::distantPast())) {
  }
}

}  // namespace zv::test

#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "ZVFoundation/Platform/Machine/Clock.h"
#include "ZVFoundation/Platform/Machine/SystemVersion.h"
#include "ZVFoundation/Platform/Objects/NSLog.h"

namespace zv::test {

/// Collects the system log, from every thread, for as long as it lives.
class CapturedLog {
 public:
  std::vector<std::string> entries() const;
  /// True when some entry holds `text`.
  bool contains(std::string_view text) const;

 private:
  struct Sink : LogSink {
    void write(const Ref<NSString>& message) override;

    std::mutex mutex;
    std::vector<std::string> entries;
  };

  Ref<Sink> _sink = make<Sink>();
  ScopedService<LogSink> _scope{_sink};
};

/// The real clock, which a test can move on. Timers that fall due fire when their loop next runs.
class MovableClock {
 public:
  void advance(NSTimeInterval seconds) { _clock->offset += seconds; }

 private:
  struct Shifted : Clock {
    NSTimeInterval now() const override { return Clock::now() + offset; }
    NSTimeInterval uptime() const override { return Clock::uptime() + offset; }

    std::atomic<NSTimeInterval> offset = 0;
  };

  Ref<Shifted> _clock = make<Shifted>();
  ScopedService<Clock> _scope{_clock};
};

/// Reports another system version for as long as it lives.
class PretendedSystemVersion {
 public:
  explicit PretendedSystemVersion(std::uint32_t number) : _scope(make<Fixed>(number)) {}

 private:
  struct Fixed : SystemVersion {
    explicit Fixed(std::uint32_t number) : fixed(number) {}
    std::uint32_t number() const override { return fixed; }

    std::uint32_t fixed;
  };

  ScopedService<SystemVersion> _scope;
};

/// Runs the current thread's run loop until `isDone`; false if that takes longer than `seconds`.
[[nodiscard]] bool runUntil(const std::function<bool()>& isDone, NSTimeInterval seconds = 60);

/// Does whatever is due on the current thread's run loop, without waiting for more.
void runPendingCalls();

}  // namespace zv::test

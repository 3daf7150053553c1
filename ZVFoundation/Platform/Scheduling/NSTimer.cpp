#include "ZVFoundation/Platform/Scheduling/NSTimer.h"

#include <algorithm>
#include <cmath>

#include "ZVFoundation/Platform/Machine/Clock.h"

namespace zv {
namespace {

/// Keeps a repeating timer from starving its loop.
constexpr NSTimeInterval kShortestInterval = 0.0001;

}  // namespace

NSTimer::NSTimer(NSTimeInterval interval, Action action, Ref<NSObject> userInfo, bool repeats)
    : _interval(std::max(kShortestInterval, interval)),
      _userInfo(std::move(userInfo)),
      _repeats(repeats),
      _action(std::move(action)),
      _fireTime(Clock::current()->uptime() + _interval) {}

Ref<NSTimer> NSTimer::timerWithTimeInterval(NSTimeInterval interval, NSInvocation call, bool repeats) {
  return make<NSTimer>(
      interval, [call = std::move(call)](const Ref<NSTimer>&) { call.invoke(); }, nullptr, repeats);
}

bool NSTimer::isValid() const {
  const std::lock_guard lock(_mutex);
  return static_cast<bool>(_action);
}

void NSTimer::invalidate() {
  // Both are let go outside the lock: freeing the action may come back to this timer.
  Action action;
  std::function<void()> unschedule;
  {
    const std::lock_guard lock(_mutex);
    action.swap(_action);
    unschedule.swap(_unschedule);
  }
  if (unschedule) unschedule();
}

NSTimer::Action NSTimer::takeTurn() {
  const std::lock_guard lock(_mutex);
  _unschedule = nullptr;
  if (!_repeats) return std::exchange(_action, nullptr);
  // Turns that were missed are not made up for.
  const NSTimeInterval lateness = std::max(0.0, Clock::current()->uptime() - _fireTime);
  _fireTime += (std::floor(lateness / _interval) + 1) * _interval;
  return _action;
}

}  // namespace zv

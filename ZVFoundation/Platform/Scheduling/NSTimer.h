#pragma once

#include <functional>
#include <mutex>

#include "ZVFoundation/Platform/Objects/NSInvocation.h"

namespace zv {

/// Makes a call on a run loop once a time has passed on the current `Clock`. It does nothing until
/// it is added to a run loop, and keeps its call alive until it is invalidated or, unless it
/// repeats, has fired. Any thread may invalidate it.
class ZV_EXPORT NSTimer : public NSObject {
 public:
  using Action = std::function<void(const Ref<NSTimer>&)>;

  NSTimer(NSTimeInterval interval, Action action, Ref<NSObject> userInfo, bool repeats);

  static Ref<NSTimer> timerWithTimeInterval(NSTimeInterval interval, NSInvocation call, bool repeats = false);

  const Ref<NSObject>& userInfo() const { return _userInfo; }
  bool isValid() const;
  /// Stops the timer for good and takes it off its run loop.
  void invalidate();

 private:
  friend class NSRunLoop;

  /// What to call for the turn that is due, if anything; readies the timer for its next one.
  Action takeTurn();

  const NSTimeInterval _interval;
  const Ref<NSObject> _userInfo;
  const bool _repeats;

  mutable std::mutex _mutex;
  Action _action;
  NSTimeInterval _fireTime;
  std::function<void()> _unschedule;
};

}  // namespace zv

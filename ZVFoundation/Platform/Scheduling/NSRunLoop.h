#pragma once

#include <memory>

#include "ZVFoundation/Platform/Scheduling/NSTimer.h"
#include "ZVFoundation/Platform/Values/NSArray.h"
#include "ZVFoundation/Platform/Values/NSDate.h"

struct _GMainContext;

namespace zv {

inline constexpr const char* NSDefaultRunLoopMode = "NSDefaultRunLoopMode";

/// A thread's loop of scheduled calls and timers. Each is scheduled for one or more modes, and runs
/// only while the loop runs in one of them. Any thread may schedule; only the loop's own runs it.
///
/// The default mode of the main run loop is GLib's default main context, so a GTK or Qt
/// application serves it without doing anything. An exception that a call raises comes out of
/// `runMode`; under another main loop, which it must not cross, it is logged. A call runs on the
/// thread that owns the mode's context, as GLib's own callbacks do, so `g_main_context_invoke` to that
/// context from a call runs at once.
///
/// A call or a timer's action may run GLib's loop on its mode's context itself (a modal dialog, a
/// nested `g_main_loop_run`, a pump of pending events): that loop makes the calls and timers that are
/// due meanwhile. One that `runMode` makes may end its thread (`pthread_exit`, a cancellation): it is
/// made outside GLib's frames, so the thread's loop is torn down whole. One that a loop of the host's
/// makes instead, nested or its main loop, is made inside GLib's dispatch: ending the thread there
/// unwinds that loop's frames too, which GLib cannot recover from, and the context stays owned by the
/// thread that ended.
class ZV_EXPORT NSRunLoop : public NSObject {
 public:
  ~NSRunLoop() override;

  static Ref<NSRunLoop> mainRunLoop();
  static Ref<NSRunLoop> currentRunLoop();

  /// Schedules `call` in the default mode. Calls of one order run first come, first served.
  void perform(NSInvocation call);
  /// Lower orders run first. `modes` holds mode names.
  void perform(NSInvocation call, NSUInteger order, const Ref<NSArray>& modes);
  /// A timer belongs to one loop and one mode.
  void addTimer(const Ref<NSTimer>& timer, const Ref<NSString>& mode = NSDefaultRunLoopMode);

  /// Sleeps until there is something to do and does it, or until `limit`. True if it did something.
  bool runMode(const Ref<NSString>& mode, const Ref<NSDate>& limit);
  /// Runs in the default mode until `limit`.
  void runUntilDate(const Ref<NSDate>& limit);

  /// The GLib context of a mode, for attaching sources to it. It lives as long as the loop.
  ::_GMainContext* contextForMode(const Ref<NSString>& mode = NSDefaultRunLoopMode);

 private:
  class Schedule;

  explicit NSRunLoop(bool isMain);

  std::shared_ptr<Schedule> _schedule;
};

}  // namespace zv

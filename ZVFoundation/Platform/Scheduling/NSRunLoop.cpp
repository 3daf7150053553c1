#include "ZVFoundation/Platform/Scheduling/NSRunLoop.h"

#include <glib.h>

#include <atomic>
#include <climits>
#include <cmath>
#include <exception>
#include <map>
#include <mutex>
#include <optional>

#include "ZVFoundation/Platform/Machine/Clock.h"
#include "ZVFoundation/Platform/Objects/CHandle.h"
#include "ZVFoundation/Platform/Objects/Immortal.h"
#include "ZVFoundation/Platform/Objects/NSLog.h"
#include "ZVFoundation/Platform/Objects/Private/ClosingCHandle.h"
#include "ZVFoundation/Platform/Objects/Private/CurrentException.h"
#include "ZVFoundation/Platform/Scheduling/NSThread.h"
#include "ZVFoundation/Platform/Values/NSString.h"

namespace zv {
namespace {

void discardSource(GSource* source) {
  g_source_destroy(source);
  g_source_unref(source);
}
using AttachedSource = CHandle<GSource, discardSource>;

/// Rounded up, so that a wait never ends too early.
int millisecondsIn(NSTimeInterval seconds) {
  return seconds > 0 ? static_cast<int>(std::min<double>(std::ceil(seconds * 1000), INT_MAX)) : 0;
}

/// The innermost `runMode` of a thread. Its own iteration's dispatch of the mode's source leaves the
/// calls that are due to it, and it makes them once `g_main_context_iteration` has returned: a call
/// that ends the thread then unwinds no frame of GLib's, whose dispatch keeps state that an unwind
/// would skip (it would leave the dispatched source referenced, and a null entry that the context's
/// last unref reports as a critical). Any other dispatch of the source makes the calls itself, since
/// it comes from a loop that a call, a timer's action or a host's source runs, which would otherwise
/// find the source ready on every turn and serve nothing.
struct RunningMode {
  GSource* source;
  GMainContext* context;
  /// What `g_main_depth` gives while GLib dispatches this run's own iteration.
  int dispatchDepth;
  /// True only while the run's own `g_main_context_iteration` is in progress.
  bool isIterating = false;
  /// Held from the run's own dispatch, where the thread owns the context, until its calls are made or
  /// one ends the thread: the calls run as GLib's callbacks do, on the context's owner, so that no
  /// other thread takes the context meanwhile and `g_main_context_invoke` to it runs at once. Null until
  /// the run is due.
  CHandle<GMainContext, g_main_context_release> heldContext = nullptr;
  /// The first exception of a call, which comes out of `runMode`.
  std::exception_ptr raised = nullptr;

  /// True when `dispatched` is this run's own dispatch, which leaves the calls to the run.
  bool takesDispatch(GSource* dispatched) {
    if (!isIterating || dispatched != source || g_main_depth() != dispatchDepth) return false;
    // The dispatching thread owns the context, and GLib's ownership is recursive, so this holds it
    // past the iteration's own release.
    if (!heldContext && g_main_context_acquire(context)) heldContext.reset(context);
    return heldContext != nullptr;
  }
};

/// Null under another main loop.
constinit thread_local RunningMode* innermostRun = nullptr;

/// Makes `run` the innermost for as long as it lives.
class RunningModeScope {
 public:
  explicit RunningModeScope(RunningMode& run) : _outer(std::exchange(innermostRun, &run)) {}
  RunningModeScope(const RunningModeScope&) = delete;
  RunningModeScope& operator=(const RunningModeScope&) = delete;
  ~RunningModeScope() { innermostRun = _outer; }

 private:
  RunningMode* _outer;
};

/// Sets `hasTimedOut` once `milliseconds` have passed and nothing else is ready.
AttachedSource attachTimeout(GMainContext* context, int milliseconds, bool& hasTimedOut) {
  AttachedSource timeout(g_timeout_source_new(static_cast<guint>(milliseconds)));
  const GSourceFunc noteTimeout = [](gpointer flag) {
    *static_cast<bool*>(flag) = true;
    return G_SOURCE_REMOVE;
  };
  g_source_set_callback(timeout.get(), noteTimeout, &hasTimedOut, nullptr);
  g_source_set_priority(timeout.get(), G_MAXINT);
  g_source_attach(timeout.get(), context);
  return timeout;
}

/// Call from a handler.
void passOnCurrentException() noexcept {
  if (isForeignException()) {
    // It can be neither kept for `runMode` nor thrown on through GLib's frames.
    NSLog("A foreign exception was raised on a run loop.");
    return;
  }
  if (innermostRun && !innermostRun->raised) {
    innermostRun->raised = std::current_exception();
    return;
  }
  try {
    throw;
  } catch (const std::exception& exception) {
    NSLog("Exception raised on a run loop: %@", exception);
  } catch (...) {
    NSLog("An unknown exception was raised on a run loop.");
  }
}

}  // namespace

/// The calls and timers of one loop. Each mode is a GLib context with one source that serves them.
class NSRunLoop::Schedule : public std::enable_shared_from_this<Schedule> {
 public:
  explicit Schedule(bool isMain) : _isMain(isMain) {}

  GMainContext* context(const std::string& mode) {
    const std::lock_guard lock(_mutex);
    return modeNamed(mode).context.get();
  }

  void addCall(NSInvocation call, NSUInteger order, const std::vector<std::string>& modes) {
    const std::lock_guard lock(_mutex);
    const Turn turn{order, _nextSerial++};
    for (const std::string& name : modes) {
      Mode& mode = modeNamed(name);
      if (mode.calls.empty()) g_main_context_wakeup(mode.context.get());
      mode.calls.emplace(turn, &name == &modes.back() ? std::exchange(call, {}) : call);
    }
  }

  /// One turn of the mode's context, waiting at most `milliseconds` for something to do. True if it
  /// did something.
  bool runOnce(const std::string& name, int milliseconds) {
    Mode& mode = [&]() -> Mode& {
      const std::lock_guard lock(_mutex);
      return modeNamed(name);
    }();
    bool hasTimedOut = false;
    const AttachedSource timeout = attachTimeout(mode.context.get(), milliseconds, hasTimedOut);
    RunningMode run{
        .source = mode.source.get(), .context = mode.context.get(), .dispatchDepth = g_main_depth() + 1};
    const RunningModeScope scope(run);
    run.isIterating = true;
    while (!g_main_context_iteration(mode.context.get(), TRUE)) {
    }
    run.isIterating = false;
    if (run.heldContext) serveHandlingExceptions(mode);
    if (run.raised) std::rethrow_exception(run.raised);
    return !hasTimedOut;
  }

  void addTimer(const Ref<NSTimer>& timer, const std::string& name) {
    const std::scoped_lock lock(timer->_mutex, _mutex);
    if (!timer->_action || timer->_unschedule) return;
    Mode& mode = modeNamed(name);
    const Deadline deadline{timer->_fireTime, _nextSerial++};
    if (mode.timers.emplace(deadline, timer).first == mode.timers.begin()) {
      g_main_context_wakeup(mode.context.get());
    }
    timer->_unschedule = [weakSelf = weak_from_this(), &mode, deadline] {
      if (const auto self = weakSelf.lock()) self->removeTimer(mode, deadline);
    };
  }

 private:
  /// Both are ordered by their first member, and among equals by when they were scheduled.
  using Turn = std::pair<NSUInteger, NSUInteger>;
  using Deadline = std::pair<NSTimeInterval, NSUInteger>;

  struct Mode {
    Schedule* schedule = nullptr;
    std::string name;
    std::map<Turn, NSInvocation> calls;
    std::map<Deadline, Ref<NSTimer>> timers;
    // Its last unref, as a thread's own loop goes with its thread, closes the descriptor that wakes it.
    ClosingCHandle<GMainContext, g_main_context_unref> context;
    AttachedSource source;
  };

  struct Source {
    GSource base;
    Mode* mode;
  };

  /// The source may be made on one thread and served on another.
  static std::atomic_ref<Mode*> modeOf(GSource* source) {
    return std::atomic_ref(reinterpret_cast<Source*>(source)->mode);
  }

  static gboolean prepare(GSource* source, gint* timeout) {
    const Mode& mode = *modeOf(source);
    *timeout = mode.schedule->millisecondsUntilWork(mode);
    return *timeout == 0;
  }

  static gboolean check(GSource* source) {
    gint timeout = 0;
    return prepare(source, &timeout);
  }

  static gboolean dispatch(GSource* source, GSourceFunc, gpointer) {
    Mode& mode = *modeOf(source);
    if (innermostRun && innermostRun->takesDispatch(source)) return G_SOURCE_CONTINUE;
    // Under a loop other than `runMode`'s own, a call that ends the thread unwinds that loop's frames too.
    mode.schedule->serveHandlingExceptions(mode);
    return G_SOURCE_CONTINUE;
  }

  void serveHandlingExceptions(Mode& mode) {
    handlingExceptions([&] { serve(mode); }, passOnCurrentException);
  }

  Mode& modeNamed(const std::string& name) {
    const auto [entry, isNew] = _modes.try_emplace(name);
    Mode& mode = entry->second;
    if (!isNew) return mode;

    static GSourceFuncs functions{prepare, check, dispatch, nullptr, nullptr, nullptr};
    const bool isDefault = _isMain && name == NSDefaultRunLoopMode;
    mode.schedule = this;
    mode.name = name;
    mode.context.reset(isDefault ? g_main_context_ref(g_main_context_default()) : g_main_context_new());
    mode.source.reset(g_source_new(&functions, sizeof(Source)));
    modeOf(mode.source.get()) = &mode;
    g_source_set_can_recurse(mode.source.get(), TRUE);  // A call may run the loop itself.
    g_source_attach(mode.source.get(), mode.context.get());
    return mode;
  }

  /// -1 when there is nothing to wait for.
  int millisecondsUntilWork(const Mode& mode) {
    const std::lock_guard lock(_mutex);
    if (!mode.calls.empty()) return 0;
    return mode.timers.empty()
               ? -1
               : millisecondsIn(mode.timers.begin()->first.first - Clock::current()->uptime());
  }

  /// Does what is due now. What that schedules waits for the next round, so other sources get a turn.
  void serve(Mode& mode) {
    const NSTimeInterval now = Clock::current()->uptime();
    std::unique_lock lock(_mutex);
    const NSUInteger firstOfNextRound = _nextSerial;
    lock.unlock();

    while (const auto call = takeCall(mode, firstOfNextRound)) call->invoke();
    while (const Ref<NSTimer> timer = takeTimer(mode, now)) {
      const NSTimer::Action action = timer->takeTurn();
      addTimer(timer, mode.name);  // Only a timer that repeats is still valid.
      if (action) action(timer);
    }
  }

  std::optional<NSInvocation> takeCall(Mode& mode, NSUInteger firstOfNextRound) {
    const std::lock_guard lock(_mutex);
    const auto next = std::find_if(mode.calls.begin(), mode.calls.end(),
                                   [&](const auto& entry) { return entry.first.second < firstOfNextRound; });
    if (next == mode.calls.end()) return std::nullopt;
    auto taken = mode.calls.extract(next);
    for (auto& [name, other] : _modes) other.calls.erase(taken.key());
    return std::move(taken.mapped());
  }

  Ref<NSTimer> takeTimer(Mode& mode, NSTimeInterval now) {
    const std::lock_guard lock(_mutex);
    if (mode.timers.empty() || mode.timers.begin()->first.first > now) return nullptr;
    return std::move(mode.timers.extract(mode.timers.begin()).mapped());
  }

  void removeTimer(Mode& mode, const Deadline& deadline) {
    std::unique_lock lock(_mutex);
    const auto removed = mode.timers.extract(deadline);
    lock.unlock();
  }

  const bool _isMain;
  std::mutex _mutex;
  std::map<std::string, Mode> _modes;
  NSUInteger _nextSerial = 0;
};

NSRunLoop::NSRunLoop(bool isMain) : _schedule(std::make_shared<Schedule>(isMain)) {}

NSRunLoop::~NSRunLoop() = default;

Ref<NSRunLoop> NSRunLoop::mainRunLoop() {
  static Immortal<Ref<NSRunLoop>> loop(Ref<NSRunLoop>::adopt(new NSRunLoop(true)));
  return *loop;
}

Ref<NSRunLoop> NSRunLoop::currentRunLoop() {
  if (NSThread::isMainThread()) return mainRunLoop();
  thread_local const auto loop = Ref<NSRunLoop>::adopt(new NSRunLoop(false));
  return loop;
}

void NSRunLoop::perform(NSInvocation call) { _schedule->addCall(std::move(call), 0, {NSDefaultRunLoopMode}); }

void NSRunLoop::perform(NSInvocation call, NSUInteger order, const Ref<NSArray>& modes) {
  std::vector<std::string> names;
  for (const auto& mode : modes) names.push_back(cast<NSString>(mode)->UTF8String());
  _schedule->addCall(std::move(call), order, names);
}

void NSRunLoop::addTimer(const Ref<NSTimer>& timer, const Ref<NSString>& mode) {
  _schedule->addTimer(timer, mode->UTF8String());
}

GMainContext* NSRunLoop::contextForMode(const Ref<NSString>& mode) {
  return _schedule->context(mode->UTF8String());
}

bool NSRunLoop::runMode(const Ref<NSString>& mode, const Ref<NSDate>& limit) {
  return _schedule->runOnce(mode->UTF8String(), millisecondsIn(limit->timeIntervalSinceNow()));
}

void NSRunLoop::runUntilDate(const Ref<NSDate>& limit) {
  do {
    runMode(NSDefaultRunLoopMode, limit);
  } while (limit->timeIntervalSinceNow() > 0);
}

}  // namespace zv

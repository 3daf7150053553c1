/*
 * Checks on real threads and GLib contexts that scheduled work runs in order, the right number of
 * times and on the thread it belongs to. The work leaves a trace, such as a letter in a string or
 * a count, which is compared once the loop has been turned or the queue waited for. Tests on the
 * same thread share its run loop, so what a test schedules there has to be used up or invalidated
 * before its locals go. The checks of nested loops return their failure as text, so that one
 * function serves both the main thread and another.
 */
#include <glib.h>

#include <functional>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>

#include "Tests/Support/Testing.h"
#include "ZVFoundation/Platform/Scheduling/NSNotificationQueue.h"
#include "ZVFoundation/Platform/Scheduling/NSOperation.h"
#include "ZVFoundation/Platform/Scheduling/NSRunLoop.h"
#include "ZVFoundation/Platform/Scheduling/NSThread.h"

namespace zv {
namespace {

// The raising call comes first: if its exception disturbed the loop, the second call, which alone
// quits it, might never be made. The loop is a bare GLib one, so the calls have to arrive without
// an NSRunLoop being run.
TEST(MainThread, ACallFromAWorkerArrivesInAPlainGLibMainLoop) {
  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  const test::CapturedLog log;
  bool ranOnMainThread = false;
  // Declared after the log and the flag, so it is joined before they are destroyed.
  const std::jthread worker([&] {
    performOnMainThread([] { NSException::raise(NSGenericException, "must not cross GLib"); }, true);
    performOnMainThread([&] {
      ranOnMainThread = NSThread::isMainThread();
      g_main_loop_quit(loop);
    });
  });
  g_main_loop_run(loop);
  g_main_loop_unref(loop);
  EXPECT_TRUE(ranOnMainThread);
  EXPECT_TRUE(log.contains("must not cross GLib"));
}

// Eight producers post 500 calls each, 4000 in all. The counts are plain integers because the
// calls touch them on the main thread alone, and count++ equals i only if a producer's calls
// arrive in the order it posted them. Every hundredth call passes true, so both kinds of call are
// mixed within one sequence.
TEST(MainThread, KeepsTheOrderOfEachOfManyProducers) {
  constexpr int kCalls = 500;
  // Sized once and never grown, so the references that the producers capture stay valid.
  std::vector<int> received(8);
  int total = 0;
  std::vector<std::jthread> producers;
  for (int& count : received) {
    producers.emplace_back([&] {
      for (int i = 0; i < kCalls; ++i) {
        performOnMainThread(
            [&, i] {
              EXPECT_EQ(count++, i);
              ++total;
            },
            i % 100 == 0);
      }
    });
  }
  EXPECT_TRUE(test::runUntil([&] { return total == kCalls * std::ssize(received); }));
}

TEST(NSRunLoop, SleepsWhileIdle) {
  // Static because GLib takes a plain function pointer, so the lambda below can capture nothing.
  static int polls = 0;
  const auto loop = NSRunLoop::currentRunLoop();
  // Due in an hour, far beyond the 0.3 seconds of the run, so the loop has something to wait for
  // that does not fire.
  const auto timer = NSTimer::timerWithTimeInterval(3600, [] {});
  loop->addTimer(timer);
  g_main_context_set_poll_func(loop->contextForMode(), [](GPollFD* descriptors, guint count, gint timeout) {
    ++polls;
    return g_poll(descriptors, count, timeout);
  });
  loop->runUntilDate(NSDate::dateWithTimeIntervalSinceNow(0.3));
  // A null function puts g_poll back; the run loop's context outlives this test and would
  // otherwise go on counting.
  g_main_context_set_poll_func(loop->contextForMode(), nullptr);
  timer->invalidate();
  // A loop that spun instead of sleeping would poll far more often than this in 0.3 seconds.
  EXPECT_LE(polls, 5);
}

// The lower order goes first, so b with order 1 precedes c with order 9, although it was added
// later. c is in two modes, but having run in tracking it must not run again in the default mode,
// where d is still waiting.
TEST(NSRunLoop, RunsEachCallOnceInItsModesAndOrder) {
  const auto loop = NSRunLoop::currentRunLoop();
  std::string calls;
  loop->perform([&] { calls += 'c'; }, 9, NSArray::array({"tracking", NSDefaultRunLoopMode}));
  loop->perform([&] { calls += 'b'; }, 1, NSArray::array({"tracking"}));
  loop->perform([&] { calls += 'd'; });
  loop->runMode("tracking", NSDate::distantFuture());
  EXPECT_EQ(calls, "bc");
  test::runPendingCalls();
  EXPECT_EQ(calls, "bcd");
}

TEST(NSRunLoop, LetsAnExceptionOutOfRunModeAndGoesOn) {
  const auto loop = NSRunLoop::currentRunLoop();
  bool didRun = false;
  loop->perform([] { NSException::raise(NSRangeException, "out"); });
  loop->perform([&] { didRun = true; });
  EXPECT_RAISES(test::runPendingCalls(), NSRangeException);
  // The exception cut the first run short; a call still queued behind the raising one gets its
  // turn here.
  test::runPendingCalls();
  EXPECT_TRUE(didRun);
}

/// A run that a call of the loop starts, or a GLib source of the host's on its context, makes the
/// calls that are due then, and lets their exception out.
TEST(NSRunLoop, ServesTheRunsThatItsCallsAndOtherSourcesStart) {
  const auto loop = NSRunLoop::currentRunLoop();
  std::string calls;
  // Expects two runs: the first lets out the exception of the raising call, the second makes the
  // call that adds a. Both may wait until the distant future, so they return only because they
  // find work.
  const auto runInside = [&] {
    calls += '(';
    EXPECT_RAISES(loop->runMode(NSDefaultRunLoopMode, NSDate::distantFuture()), NSRangeException);
    EXPECT_TRUE(loop->runMode(NSDefaultRunLoopMode, NSDate::distantFuture()));
    calls += ')';
  };
  const auto scheduleInner = [&] {
    loop->perform([] { NSException::raise(NSRangeException, "out"); });
    loop->perform([&] { calls += 'a'; });
  };

  // Queued ahead of the inner calls, so those are still waiting when runInside starts its own
  // runs. The a between the brackets shows that they were made there and not after the outer call
  // had returned.
  loop->perform(runInside);
  scheduleInner();
  test::runPendingCalls();
  EXPECT_EQ(calls, "(a)");

  calls.clear();
  // A source's callback gets a single pointer, so the closure sits in a std::function whose
  // address is handed over. It has to stay alive until the source has run.
  std::function<void()> fromSource = [&] {
    scheduleInner();
    runInside();
  };
  GSource* const idle = g_idle_source_new();
  g_source_set_callback(
      idle, [](gpointer call) { return (*static_cast<std::function<void()>*>(call))(), G_SOURCE_REMOVE; },
      &fromSource, nullptr);
  g_source_attach(idle, loop->contextForMode());
  // The context has held its own reference since the attach, and drops it once the callback
  // returns G_SOURCE_REMOVE.
  g_source_unref(idle);
  test::runPendingCalls();
  EXPECT_EQ(calls, "(a)");
}

/// A GLib loop that a call runs on its mode's context, as a modal dialog does. Should nothing else quit
/// it, a watchdog does after a while, so that a loop that is not served fails its row and hangs nothing.
class LoopInsideACall {
 public:
  explicit LoopInsideACall(GMainContext* context) : _loop(g_main_loop_new(context, FALSE)) {}
  // A copy would release the same GMainLoop twice.
  LoopInsideACall(const LoopInsideACall&) = delete;
  LoopInsideACall& operator=(const LoopInsideACall&) = delete;
  ~LoopInsideACall() { g_main_loop_unref(_loop); }

  void run() {
    constexpr guint kWatchdogSeconds = 5;
    GSource* const watchdog = g_timeout_source_new_seconds(kWatchdogSeconds);
    // Above the run loop's own source, which an unserved loop finds ready on every turn.
    g_source_set_priority(watchdog, G_PRIORITY_HIGH);
    g_source_set_callback(
        watchdog, [](gpointer self) { return static_cast<LoopInsideACall*>(self)->bite(); }, this, nullptr);
    g_source_attach(watchdog, g_main_loop_get_context(_loop));
    g_main_loop_run(_loop);
    // When something else has quit the loop, the watchdog is still attached and would later call
    // bite on an object that may be gone. Destroying it after it has bitten does no harm, since
    // the reference from its creation is held until the unref.
    g_source_destroy(watchdog);
    g_source_unref(watchdog);
    _hasEnded = true;
  }
  void quit() { g_main_loop_quit(_loop); }

  /// What went wrong, or nothing; `hasEnded` is whether `run` has returned.
  std::string outcome(bool hasEnded) const {
    if (!hasEnded) return "The loop inside the call did not end";
    return _wasBitten ? "Nothing served the loop, until the watchdog quit it" : "";
  }
  bool hasEnded() const { return _hasEnded; }

 private:
  gboolean bite() {
    _wasBitten = true;
    quit();
    return G_SOURCE_REMOVE;
  }

  GMainLoop* _loop;
  bool _wasBitten = false;
  bool _hasEnded = false;
};

std::string aCallRunsGLibsLoopUntilALaterCallQuitsIt() {
  const auto loop = NSRunLoop::currentRunLoop();
  LoopInsideACall inside(loop->contextForMode());
  // Blocks in the loop inside, so the next call has to be made from that loop, while this one is
  // still on the stack.
  loop->perform([&] { inside.run(); });
  loop->perform([&] { inside.quit(); });
  return inside.outcome(test::runUntil([&] { return inside.hasEnded(); }));
}

std::string aTimersActionRunsGLibsLoopUntilAnotherTimerQuitsIt() {
  const auto loop = NSRunLoop::currentRunLoop();
  LoopInsideACall inside(loop->contextForMode());
  loop->addTimer(NSTimer::timerWithTimeInterval(0, [&] { inside.run(); }));
  // Due once the loop inside runs, which must wait for it.
  const auto quitting = NSTimer::timerWithTimeInterval(0.02, [&] { inside.quit(); });
  loop->addTimer(quitting);
  const bool hasEnded = test::runUntil([&] { return inside.hasEnded(); });
  // If the watchdog ended the loop, this timer may still be waiting with a reference to inside,
  // which goes when this function returns.
  quitting->invalidate();
  return inside.outcome(hasEnded);
}

/// A host's pump of pending events, inside a call, makes the call that it posted on its first turn.
std::string aCallPumpsPendingEvents() {
  const auto loop = NSRunLoop::currentRunLoop();
  GMainContext* const context = loop->contextForMode();
  // Bounds the pump, which would spin forever on a context that stayed ready without making the
  // call.
  constexpr int kMostTurns = 1000;
  int turns = 0;
  int servedOnTurn = 0;
  loop->perform([&] {
    // turns goes up only after an iteration has returned, so a call made during the first one sees
    // 0 and notes 1. Zero is left to mean that the call was not made.
    loop->perform([&] { servedOnTurn = turns + 1; });
    while (turns < kMostTurns && g_main_context_pending(context)) {
      g_main_context_iteration(context, FALSE);
      ++turns;
    }
  });
  if (!test::runUntil([&] { return servedOnTurn != 0; })) return "The posted call was never made";
  if (servedOnTurn == 1) return {};
  return "The pump made the call that it posted on its turn " + std::to_string(servedOnTurn) + ", after " +
         std::to_string(turns) + " turns";
}

/// A call runs as GLib's own callbacks do, with its thread the owner of the mode's context; so a
/// function invoked on that context runs at once.
std::string aCallOwnsItsModesContext() {
  const auto loop = NSRunLoop::currentRunLoop();
  GMainContext* const context = loop->contextForMode();
  bool wasMade = false;
  bool isOwner = false;
  bool wasInvoked = false;
  bool wasInvokedAtOnce = false;
  loop->perform([&] {
    wasMade = true;
    isOwner = g_main_context_is_owner(context);
    const GSourceFunc note = [](gpointer flag) { return *static_cast<bool*>(flag) = true, G_SOURCE_REMOVE; };
    // GLib calls the function directly when the calling thread owns the context. If it is queued
    // instead, wasInvoked is still false when the next line copies it.
    g_main_context_invoke(context, note, &wasInvoked);
    wasInvokedAtOnce = wasInvoked;
  });
  // A queued invocation must still be made while its flag lives.
  if (!test::runUntil([&] { return wasMade && wasInvoked; }))
    return "The call or its invocation was not made";
  if (!isOwner) return "The call's thread did not own the mode's context";
  return wasInvokedAtOnce ? "" : "A function invoked on the mode's context waited for a later turn";
}

/// The loops that a call or a timer's action runs on the mode's context are served as any other: a
/// modal dialog, a nested loop or a pump makes the calls and timers due meanwhile.
TEST(NSRunLoop, ServesTheGLibLoopsThatItsCallsRunOnTheModesContext) {
  const std::pair<const char*, std::string (*)()> rows[] = {
      {"a call that runs GLib's loop until a later call quits it", aCallRunsGLibsLoopUntilALaterCallQuitsIt},
      {"a timer's action that runs GLib's loop until another timer quits it",
       aTimersActionRunsGLibsLoopUntilAnotherTimerQuitsIt},
      {"a call that pumps pending events", aCallPumpsPendingEvents},
      {"a call that looks at the mode's context", aCallOwnsItsModesContext},
  };
  for (const auto& [row, check] : rows) {
    SCOPED_TRACE(row);
    EXPECT_EQ(check(), "") << "on the main run loop";
    std::string onAThread;
    // Joined before onAThread is read, so the plain string needs no lock.
    std::thread([&, check = check] { onAThread = check(); }).join();
    EXPECT_EQ(onAThread, "") << "on a thread's own run loop";
  }
}

TEST(NSTimer, FollowsTheClockAndLetsGoOfItsTarget) {
  test::MovableClock clock;
  std::string fired;
  auto target = make<NSObject>();
  const Weak<NSObject> weakTarget = target;
  const auto once = NSTimer::timerWithTimeInterval(600, [&] { fired += 'o'; });
  // The closure takes the last strong reference to the target, so the weak one tells when the
  // timer lets go of it.
  const auto repeating =
      NSTimer::timerWithTimeInterval(400, [&, kept = std::move(target)] { fired += 'r'; }, true);
  for (const auto& timer : {once, repeating}) NSRunLoop::currentRunLoop()->addTimer(timer);

  // The clock stands at 300, 500 and 2500 seconds after the steps. Nothing is due at 300, and r is
  // due from 400. By 2500, o is due from 600 and r again from 800; the repeats missed since then
  // are made up by a single r.
  for (const NSTimeInterval step : {300, 200, 2000}) {
    clock.advance(step);
    test::runPendingCalls();
    fired += ' ';
  }
  EXPECT_EQ(fired, " r or ");
  EXPECT_FALSE(once->isValid());
  repeating->invalidate();
  EXPECT_FALSE(weakTarget.lock());
}

// Strings together the names it hears, so one comparison covers both which notifications arrived
// and in what order.
struct Listener : NSObject {
  void hear(const Ref<NSNotification>& notification) { heard += notification->name()->UTF8String(); }
  std::string heard;
};

TEST(NSNotificationCenter, TellsOnlyMatchingObserversThatAreStillThere) {
  NSNotificationCenter center;
  const auto sender = make<NSObject>();
  Listener byName;
  Listener bySender;
  center.addObserver(&byName, ZV_SELECTOR(Listener, hear), "a");
  center.addObserver(&bySender, ZV_SELECTOR(Listener, hear), nullptr, sender);
  // Nothing in the test holds this listener past the statement, so the posts below have to cope
  // with an observer that is gone.
  center.addObserver(make<Listener>(), ZV_SELECTOR(Listener, hear), nullptr);
  // Without a sender, a fits byName but not bySender; b from sender fits bySender alone. The last
  // a comes after byName was removed, which leaves bySender with ba.
  center.postNotificationName("a");
  center.postNotificationName("b", sender);
  center.removeObserver(&byName);
  center.postNotificationName("a", sender);
  EXPECT_EQ(byName.heard, "a");
  EXPECT_EQ(bySender.heard, "ba");
}

TEST(NSNotificationQueue, CoalescesAndPostsByStyle) {
  NSNotificationCenter center;
  Listener listener;
  center.addObserver(&listener, ZV_SELECTOR(Listener, hear), nullptr);
  NSNotificationQueue queue(&center);
  // n is posted at once and takes the n that was queued before it along. The two a's merge into
  // one, which goes out as soon as the loop turns, and i waits until it is idle although it was
  // queued first. Five posts thus become nai.
  const std::pair<const char*, NSPostingStyle> posts[] = {
      {"i", NSPostWhenIdle}, {"a", NSPostASAP}, {"a", NSPostASAP}, {"n", NSPostASAP}, {"n", NSPostNow}};
  for (const auto& [name, style] : posts) {
    queue.enqueueNotification(NSNotification::notificationWithName(name), style,
                              NSNotificationCoalescingOnName, nullptr);
  }
  test::runPendingCalls();
  EXPECT_EQ(listener.heard, "nai");
}

TEST(NSOperationQueue, ASerialQueueRunsTheWorkOfManyProducersOneAtATime) {
  NSOperationQueue queue;
  queue.setMaxConcurrentOperationCount(1);
  // The operations change these plain integers without a lock, which is sound only while the queue
  // runs one operation at a time.
  std::vector<int> received(8);
  int total = 0;
  std::vector<std::jthread> producers;
  for (int& count : received) {
    producers.emplace_back([&] {
      for (int i = 0; i < 300; ++i) {
        queue.addOperation(make<NSInvocationOperation>([&, i] {
          EXPECT_EQ(count++, i);
          ++total;
        }));
      }
    });
  }
  // Joins the producers, so all 2400 operations are in the queue before the wait; otherwise it
  // could return in a lull between two additions.
  producers.clear();
  queue.waitUntilAllOperationsAreFinished();
  EXPECT_EQ(total, 8 * 300);
}

TEST(NSOperationQueue, SkipsCancelledWorkAndSurvivesExceptionsAndItsOwnEnd) {
  const test::CapturedLog log;
  auto queue = make<NSOperationQueue>();
  queue->setMaxConcurrentOperationCount(1);
  // Holds the work back, so that the first operation is sure to be cancelled before it can start.
  // A cancelled operation still counts until the queue gets to it, hence three below.
  queue->setSuspended(true);
  queue->addOperation(make<NSInvocationOperation>([] { ADD_FAILURE() << "was cancelled"; }));
  queue->cancelAllOperations();
  queue->addOperation(make<NSInvocationOperation>([] { NSException::raise(NSGenericException, "broken"); }));
  const auto last = make<NSOperation>();
  queue->addOperation(last);
  EXPECT_EQ(queue->operations()->count(), 3U);

  queue->setSuspended(false);
  // Gives up the test's reference with work still queued; the operations left have to run all the
  // same, or the wait below would not end.
  queue = nullptr;
  last->waitUntilFinished();
  EXPECT_TRUE(log.contains("broken"));
}

TEST(NSOperationQueue, LogsWhateverLeavesAnOperationAndGoesOn) {
  // The last case throws something that carries no message, so the log has to name its type
  // instead.
  const std::pair<std::function<void()>, std::string> cases[] = {
      {[] { NSException::raise(NSGenericException, "broken"); }, "broken"},
      {[] { throw std::runtime_error("plain"); }, "plain"},
      {[] { throw 7; }, "An exception of type int"},
  };
  const test::CapturedLog log;
  const auto queue = make<NSOperationQueue>();
  queue->setMaxConcurrentOperationCount(1);
  std::vector<std::string> expected;
  for (const auto& [body, description] : cases) {
    queue->addOperation(make<NSInvocationOperation>(body));
    expected.push_back("Exception raised by NSInvocationOperation: " + description);
  }
  const auto last = make<NSOperation>();
  queue->addOperation(last);
  // Stands behind the three throwing operations in a serial queue, so its end shows that none of
  // them stopped the queue.
  last->waitUntilFinished();
  queue->waitUntilAllOperationsAreFinished();
  EXPECT_EQ(log.entries(), expected);
}

}  // namespace
}  // namespace zv

/*
 * Times three pieces of the runtime against the least code that does the same job: calls handed to
 * a queue, calls made on turns of a run loop, and a substring search. Each `Ratio` at namespace
 * scope hands its pair of bodies to the table of rows while the program starts, and nothing is
 * timed until that table is walked. In the first two pairs both sides make the same number of
 * calls per iteration, so the quotient of their iterations is also that of their calls.
 */
#include <glib.h>

#include <condition_variable>
#include <deque>
#include <thread>

#include "Benchmarks/Support/Ratio.h"
#include "ZVFoundation/Platform/Scheduling/NSRunLoop.h"
#include "ZVFoundation/Source/Core/Runtime/ZVQueue.h"
#include "ZVFoundation/Source/Core/Text/NSString+ZVExtensions.h"

namespace zv {
namespace {

constexpr int kCallsPerBatch = 100'000;

/// The least that a queue with one worker can be.
class BareQueue {
 public:
  // An empty function is the signal to stop. It queues behind the earlier calls, so the worker
  // runs those first, and `join` returns once it has taken this one.
  ~BareQueue() {
    enqueueInvocation(nullptr);
    _worker.join();
  }

  void enqueueInvocation(std::function<void()> call) {
    {
      const std::lock_guard lock(_mutex);
      _calls.push_back(std::move(call));
    }
    // The lock has ended by now, so the woken worker does not at once block on the mutex.
    _hasWork.notify_one();
  }

 private:
  std::function<void()> take() {
    std::unique_lock lock(_mutex);
    // The predicate covers calls queued before the wait began as well as spurious wake-ups.
    _hasWork.wait(lock, [&] { return !_calls.empty(); });
    auto call = std::move(_calls.front());
    _calls.pop_front();
    return call;
  }

  std::mutex _mutex;
  std::condition_variable _hasWork;
  std::deque<std::function<void()>> _calls;
  // Stays the last member: the thread starts in this initialiser and at once uses the members
  // above. `take` has released the lock when the call runs, so callers can go on queueing
  // meanwhile.
  std::thread _worker{[this] {
    while (const auto call = take()) call();
  }};
};

template <class Queue, auto... Arguments>
void runBatches(benchmark::State& state) {
  for ([[maybe_unused]] auto iteration : state) {
    // Declared before the queue and so destroyed after it: `BareQueue` runs its remaining calls in
    // its destructor, and they still write here.
    int count = 0;
    Queue queue{Arguments...};
    for (int i = 0; i < kCallsPerBatch; ++i) queue.enqueueInvocation([&count] { ++count; });
  }
}

const bench::Ratio queue("Runtime: ZVQueue with one processor / bare mutex-and-condition queue", 3,
                         runBatches<ZVQueue, 1U>, runBatches<BareQueue>);

constexpr int kTurnsPerBatch = 10'000;

/// Each call is made on a turn of the loop of its own, as a delegate's call is.
void performEachOnATurn(benchmark::State& state) {
  const auto loop = NSRunLoop::currentRunLoop();
  for ([[maybe_unused]] auto iteration : state) {
    int count = 0;
    for (int i = 0; i < kTurnsPerBatch; ++i) {
      // Queued before the turn, which may otherwise wait until the distant future.
      loop->perform([&count] { ++count; });
      loop->runMode(NSDefaultRunLoopMode, NSDate::distantFuture());
    }
  }
}

/// The least that a turn of a GLib loop for one call can be.
void idleSourceEachOnATurn(benchmark::State& state) {
  GMainContext* const context = g_main_context_new();
  const GSourceFunc count = [](gpointer counter) {
    ++*static_cast<int*>(counter);
    return G_SOURCE_REMOVE;
  };
  for ([[maybe_unused]] auto iteration : state) {
    int counter = 0;
    for (int i = 0; i < kTurnsPerBatch; ++i) {
      GSource* const idle = g_idle_source_new();
      g_source_set_callback(idle, count, &counter, nullptr);
      g_source_attach(idle, context);
      // The context holds its own reference once the source is attached, and `G_SOURCE_REMOVE`
      // drops that after one call, so no source is left for the next turn.
      g_source_unref(idle);
      g_main_context_iteration(context, TRUE);
    }
  }
  g_main_context_unref(context);
}

const bench::Ratio turn("Runtime: a run loop's call on a turn of its own / a bare GLib context's idle source",
                        4, performEachOnATurn, idleSourceEachOnATurn);

const std::u16string kNeedle = u"LOCATION:Room";

std::u16string agendaText() {
  std::u16string text;
  // Each line has 44 characters and none holds the needle, so a search passes 880 of them before
  // it matches.
  for (int i = 0; i < 20; ++i) text += u"SUMMARY:Lunch with the team, then planning\r\n";
  return text + kNeedle;
}

const bench::Ratio contains(
    "Runtime: containsString on ASCII text / std::u16string::find", 2,
    [](benchmark::State& state) {
      const Ref<NSString> text = agendaText();
      const Ref<NSString> needle = kNeedle;
      for ([[maybe_unused]] auto iteration : state) benchmark::DoNotOptimize(containsString(text, needle));
    },
    [](benchmark::State& state) {
      const std::u16string text = agendaText();
      for ([[maybe_unused]] auto iteration : state) benchmark::DoNotOptimize(text.find(kNeedle));
    });

}  // namespace
}  // namespace zv

#include <glib.h>

#include <atomic>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "Tests/Support/Doubles.h"
#include "Tests/Support/Environment.h"
#include "Tests/Support/ProcessThreads.h"
#include "Tests/Support/RecordedLoad.h"
#include "Tests/Support/Testing.h"
#include "Tests/Support/ThreadEndings.h"
#include "Tests/Support/Waiting.h"
#include "ZVFoundation/Platform/Scheduling/NSOperation.h"
#include "ZVFoundation/Platform/Scheduling/NSRunLoop.h"
#include "ZVFoundation/Platform/URLLoading/NSURLConnection.h"
#include "ZVFoundation/Platform/URLLoading/NSURLError.h"
#include "ZVFoundation/Platform/URLLoading/NSURLProtocol.h"
#include "ZVFoundation/Platform/Values/NSDate.h"
#include "ZVFoundation/Source/Core/Runtime/ZVQueue.h"

namespace zv {
namespace {

/// How the host's work leaves: by ending its thread, or by an exception that it may not be given.
struct Ending {
  const char* name;
  void (*end)();
  bool endsTheThread;
};

/// What the work that did not end its thread left in the log.
std::string logFor(const Ending& ending, const test::CapturedLog& log) {
  if (ending.endsTheThread || log.contains("foreign exception")) return {};
  return "The log names no foreign exception";
}

/// The operation that ends is finished, and the queue runs the operation waiting behind
/// it and one added later.
std::string onAnOperationQueue(const Ending& ending) {
  const test::CapturedLog log;
  const auto queue = make<NSOperationQueue>();
  queue->setMaxConcurrentOperationCount(1);
  const auto ended = make<NSInvocationOperation>([end = ending.end] { end(); });
  const auto waiting = make<NSOperation>();
  queue->addOperation(ended);
  queue->addOperation(waiting);
  queue->waitUntilAllOperationsAreFinished();
  const auto later = make<NSOperation>();
  queue->addOperation(later);
  queue->waitUntilAllOperationsAreFinished();
  if (!ended->isFinished()) return "The operation that ended is not finished";
  if (!waiting->isFinished() || !later->isFinished()) return "The queue ran no further operation";
  if (queue->operations()->count() != 0) return "The queue still lists operations";
  return logFor(ending, log);
}

/// A processor goes on serving the queue while it is open, and freeing the queue waits for its threads.
std::string onAZVQueue(const Ending& ending) {
  const test::CapturedLog log;
  // A runtime may start a thread of its own with the process's second one, as the thread sanitizer does.
  std::thread([] {}).join();
  const auto threadsBefore = test::threadsOfProcess();
  std::thread::id laterRanOn;
  {
    ZVQueue queue(1);
    queue.enqueueInvocation([end = ending.end] { end(); });
    std::promise<std::thread::id> ran;
    queue.enqueueInvocation([&] { ran.set_value(std::this_thread::get_id()); });
    laterRanOn = ran.get_future().get();
    queue.enqueueInvocation([end = ending.end] { end(); });
  }
  if (laterRanOn == std::this_thread::get_id()) return "The later invocation ran on the freeing thread";
  if (test::threadsOfProcessOnceAtMost(threadsBefore) > threadsBefore) {
    return "Freeing the queue left a thread running";
  }
  return logFor(ending, log);
}

/// Has the current run loop call `end`, and then the call that sets `laterRan`.
using RunLoopCalls = std::function<void(void (*end)(), std::atomic<bool>& laterRan)>;

/// True when the calling thread can take `context`, which no thread then holds.
bool isFree(GMainContext* context) {
  if (!g_main_context_acquire(context)) return false;
  g_main_context_release(context);
  return true;
}

/// The thread whose run loop made the call ends, or its loop makes the next call; the process goes on,
/// and another thread may take the loop's context, which a host may keep.
std::string onARunLoop(const Ending& ending, const RunLoopCalls& schedule) {
  const test::CapturedLog log;
  std::atomic<bool> laterRan = false;
  GMainContext* context = nullptr;
  std::thread([&] {
    context = g_main_context_ref(NSRunLoop::currentRunLoop()->contextForMode());
    schedule(ending.end, laterRan);
    while (!laterRan) NSRunLoop::currentRunLoop()->runMode(NSDefaultRunLoopMode, NSDate::distantFuture());
  }).join();
  const bool isContextFree = isFree(context);
  g_main_context_unref(context);
  if (laterRan == ending.endsTheThread) {
    return laterRan ? "The thread went on after it ended" : "The run loop made no further call";
  }
  if (!isContextFree) return "The thread left its loop's context held";
  return logFor(ending, log);
}

std::string inARunLoopsCall(const Ending& ending) {
  return onARunLoop(ending, [](void (*end)(), std::atomic<bool>& laterRan) {
    NSRunLoop::currentRunLoop()->perform([end] { end(); });
    NSRunLoop::currentRunLoop()->perform([&] { laterRan = true; });
  });
}

std::string inATimersCall(const Ending& ending) {
  return onARunLoop(ending, [](void (*end)(), std::atomic<bool>& laterRan) {
    NSRunLoop::currentRunLoop()->addTimer(NSTimer::timerWithTimeInterval(0, [end] { end(); }));
    NSRunLoop::currentRunLoop()->addTimer(NSTimer::timerWithTimeInterval(0, [&] { laterRan = true; }));
  });
}

/// Ends the thread when it hears the response, and notes that the loading finished.
class EndingDelegate : public NSObject, public NSURLConnectionDelegate {
 public:
  EndingDelegate(void (*end)(), std::atomic<bool>& finished) : _end(end), _finished(finished) {}

  void connectionDidReceiveResponse(const Ref<NSURLConnection>&, const Ref<NSURLResponse>&) override {
    _end();
  }
  void connectionDidFinishLoading(const Ref<NSURLConnection>&) override { _finished = true; }

 private:
  void (*_end)();
  std::atomic<bool>& _finished;
};

std::string inAConnectionDelegate(const Ending& ending) {
  const test::ScratchFolder folder;
  const std::string url = "file://" + folder.write("loaded", "abc");
  return onARunLoop(ending, [&](void (*end)(), std::atomic<bool>& laterRan) {
    NSURLConnection::connectionWithRequest(NSURLRequest::requestWithURL(NSURL::URLWithString(url)),
                                           make<EndingDelegate>(end, laterRan));
  });
}

/// Serves "ending:" by ending the thread of the loading.
class EndingProtocol : public NSURLProtocol {
 public:
  using NSURLProtocol::NSURLProtocol;
  static inline void (*end)() = nullptr;

  static bool canInitWithRequest(const Ref<NSURLRequest>& request) {
    return request->URL()->scheme() == "ending";
  }
  void startLoading() override { end(); }
  void stopLoading() override {}
};

/// The delegate hears that the loading failed, and why.
std::string inAURLProtocol(const Ending& ending) {
  NSURLProtocol::registerClass<EndingProtocol>();
  EndingProtocol::end = ending.end;
  const auto load = test::RecordedLoad::of("ending:");
  if (load->calls != "failure" || !load->error || load->error->code() != NSURLErrorUnknown) {
    return "The loading did not fail: " + load->calls;
  }
  const std::string reason = load->error->localizedDescription()->UTF8String();
  if (!ending.endsTheThread && reason.find("foreign exception") == std::string::npos) {
    return "The loading failed for another reason: " + reason;
  }
  return {};
}

/// `check` for `ending`, and every foreign exception that it raised was freed. The work may tell of
/// its end from inside the handler that frees the exception, so the count may come a moment later.
std::string outcomeOf(std::string (*check)(const Ending&), const Ending& ending) {
  std::string failure = check(ending);
  const auto areAllFreed = [] { return test::foreignExceptionsFreed == test::foreignExceptionsRaised; };
  if (failure.empty() && !test::waitUntil(areAllFreed)) {
    failure = std::to_string(test::foreignExceptionsRaised - test::foreignExceptionsFreed) +
              " foreign exceptions were not freed";
  }
  return failure;
}

TEST(WorkThatEndsItsThreadDeathTest, EndsOnlyItsThreadAndTheWorkAroundItGoesOn) {
  const std::pair<const char*, std::string (*)(const Ending&)> places[] = {
      {"an operation's main", onAnOperationQueue},
      {"a ZVQueue invocation", onAZVQueue},
      {"a call on a run loop", inARunLoopsCall},
      {"a timer on a run loop", inATimersCall},
      {"an NSURLConnection delegate's callback", inAConnectionDelegate},
      {"a URL protocol's startLoading", inAURLProtocol},
  };
  std::vector<Ending> endings;
  for (const auto& [name, end] : test::kThreadEndings) endings.push_back({name, end, true});
  endings.push_back({"a foreign exception", test::raiseForeignException, false});
  for (const auto& [place, check] : places) {
    for (const auto& ending : endings) {
      SCOPED_TRACE(std::string(ending.name) + " in " + place);
      EXPECT_ONLY_THE_THREAD_ENDS(outcomeOf(check, ending));
    }
  }
}

}  // namespace
}  // namespace zv

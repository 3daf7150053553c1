#include <filesystem>
#include <future>
#include <string>
#include <thread>

#include "Tests/Support/RecordedLoad.h"
#include "Tests/Support/Testing.h"
#include "Tests/Support/ThreadEndings.h"
#include "ZVFoundation/Platform/Scheduling/NSOperation.h"
#include "ZVFoundation/Platform/Scheduling/NSRunLoop.h"
#include "ZVFoundation/Platform/URLLoading/NSURLError.h"
#include "ZVFoundation/Platform/URLLoading/NSURLProtocol.h"
#include "ZVFoundation/Platform/Values/NSDate.h"
#include "ZVFoundation/Source/Core/Runtime/ZVQueue.h"

namespace zv {
namespace {

using Ending = void (*)();

/// The operation that ends its thread is finished, and the queue runs the operation waiting behind
/// it and one added later.
std::string onAnOperationQueue(Ending end) {
  const auto queue = make<NSOperationQueue>();
  queue->setMaxConcurrentOperationCount(1);
  const auto ending = make<NSInvocationOperation>([end] { end(); });
  const auto waiting = make<NSOperation>();
  queue->addOperation(ending);
  queue->addOperation(waiting);
  queue->waitUntilAllOperationsAreFinished();
  const auto later = make<NSOperation>();
  queue->addOperation(later);
  queue->waitUntilAllOperationsAreFinished();
  if (!ending->isFinished()) return "The operation that ended its thread is not finished";
  if (!waiting->isFinished() || !later->isFinished()) return "The queue ran no further operation";
  if (queue->operations()->count() != 0) return "The queue still lists operations";
  return {};
}

std::ptrdiff_t threadsOfProcess() {
  return std::distance(std::filesystem::directory_iterator("/proc/self/task"), {});
}

/// A processor goes on serving the queue while it is open, and freeing the queue waits for its threads.
std::string onAZVQueue(Ending end) {
  // A runtime may start a thread of its own with the process's second one, as the thread sanitizer does.
  std::thread([] {}).join();
  const auto threadsBefore = threadsOfProcess();
  std::thread::id laterRanOn;
  {
    ZVQueue queue(1);
    queue.enqueueInvocation([end] { end(); });
    std::promise<std::thread::id> ran;
    queue.enqueueInvocation([&] { ran.set_value(std::this_thread::get_id()); });
    laterRanOn = ran.get_future().get();
    queue.enqueueInvocation([end] { end(); });
  }
  if (laterRanOn == std::this_thread::get_id()) return "The later invocation ran on the freeing thread";
  if (threadsOfProcess() > threadsBefore) return "Freeing the queue left a thread running";
  return {};
}

/// The thread whose run loop made the call ends; the process goes on.
std::string onARunLoop(Ending end) {
  std::thread([end] {
    NSRunLoop::currentRunLoop()->perform([end] { end(); });
    NSRunLoop::currentRunLoop()->runUntilDate(NSDate::distantFuture());
  }).join();
  return {};
}

/// Serves "ending:" by ending the thread of the loading.
class EndingProtocol : public NSURLProtocol {
 public:
  using NSURLProtocol::NSURLProtocol;
  static inline Ending end = nullptr;

  static bool canInitWithRequest(const Ref<NSURLRequest>& request) {
    return request->URL()->scheme() == "ending";
  }
  void startLoading() override { end(); }
  void stopLoading() override {}
};

/// The delegate hears that the loading failed.
std::string inAURLProtocol(Ending end) {
  NSURLProtocol::registerClass<EndingProtocol>();
  EndingProtocol::end = end;
  const auto load = test::RecordedLoad::of("ending:");
  if (load->calls != "failure" || !load->error || load->error->code() != NSURLErrorUnknown) {
    return "The loading did not fail: " + load->calls;
  }
  return {};
}

TEST(WorkThatEndsItsThreadDeathTest, EndsOnlyItsThreadAndTheWorkAroundItGoesOn) {
  const std::pair<const char*, std::string (*)(Ending)> places[] = {
      {"an operation's main", onAnOperationQueue},
      {"a ZVQueue invocation", onAZVQueue},
      {"a call on a run loop", onARunLoop},
      {"a URL protocol's startLoading", inAURLProtocol},
  };
  for (const auto& [place, check] : places) {
    for (const auto& ending : test::kThreadEndings) {
      SCOPED_TRACE(std::string(ending.name) + " in " + place);
      EXPECT_ONLY_THE_THREAD_ENDS(check(ending.end));
    }
  }
}

}  // namespace
}  // namespace zv

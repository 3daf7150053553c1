#include <future>
#include <latch>
#include <stdexcept>
#include <thread>

#include "Tests/Support/ProcessThreads.h"
#include "Tests/Support/Testing.h"
#include "Tests/Support/ThreadEndings.h"
#include "ZVFoundation/Platform/Values/NSArray.h"
#include "ZVFoundation/Source/Core/Runtime/ZVQueue.h"

namespace zv {
namespace {

TEST(ZVQueue, RunsNothingUntilItHasAProcessorAndThenRunsInOrderPastExceptions) {
  const test::CapturedLog log;
  const auto done = NSMutableArray::array();
  {
    ZVQueue queue;
    queue.enqueueTarget(done, ZV_SELECTOR(NSMutableArray, addObject), "a");
    queue.enqueueInvocation([] { NSException::raise("Name", "reason"); });
    queue.enqueueInvocation([] { throw std::out_of_range("range"); });
    queue.enqueueInvocation([] { throw 7; });
    queue.enqueueTarget(done, ZV_SELECTOR(NSMutableArray, addObject), "b");
    EXPECT_RAISES(queue.enqueueTarget("text", ZV_SELECTOR(NSMutableArray, removeAllObjects)),
                  NSInvalidArgumentException);
    EXPECT_EQ(done->count(), 0U);
    queue.startQueueProcessors(1);
  }
  EXPECT_EQUAL_OBJECTS(done, NSArray::array({"a", "b"}));
  EXPECT_EQ(log.entries(),
            (std::vector<std::string>{"Exception occurred in queue processor: reason (Name)",
                                      "Exception occurred in queue processor: range (std::out_of_range)",
                                      "Exception occurred in queue processor: An exception of type int"}));
}

TEST(ZVQueue, FreeingWaitsForTheWorkOfManyProducersOnParallelProcessors) {
  std::atomic<int> count = 0;
  std::latch allProcessorsAreBusy(4);
  {
    ZVQueue queue(4);
    for (int i = 0; i < 4; ++i) queue.enqueueInvocation([&] { allProcessorsAreBusy.arrive_and_wait(); });
    std::vector<std::jthread> producers;
    for (int i = 0; i < 8; ++i) {
      producers.emplace_back([&] {
        for (int j = 0; j < 1000; ++j) queue.enqueueInvocation([&] { ++count; });
      });
    }
  }
  EXPECT_EQ(count, 8000);
}

TEST(ZVQueue, FreeingReturnsOnlyOnceTheThreadOfEveryProcessorHasEnded) {
  const std::function<void(ZVQueue&, std::atomic<int>&)> setUps[] = {
      [](ZVQueue& queue, std::atomic<int>& count) {
        queue.startQueueProcessors(4);
        for (int i = 0; i < 16; ++i) queue.enqueueInvocation([&] { ++count; });
        queue.startQueueProcessors(4);
      },
      // Work left to the freeing thread adds processors, which find the queue shutting down.
      [](ZVQueue& queue, std::atomic<int>& count) {
        for (int i = 0; i < 16; ++i) {
          queue.enqueueInvocation([&] {
            queue.startQueueProcessors(1);
            ++count;
          });
        }
      },
  };
  // A runtime may start a thread of its own with the process's second one, as the thread sanitizer does.
  std::thread([] {}).join();
  for (const auto& setUp : setUps) {
    for (int round = 0; round < 50; ++round) {
      const auto before = test::threadsOfProcess();
      std::atomic<int> count = 0;
      setUp(*make<ZVQueue>(), count);
      ASSERT_EQ(count, 16);
      // Other threads of the process may end meanwhile; none of the queue's may be left.
      ASSERT_LE(test::threadsOfProcessOnceAtMost(before), before) << "in round " << round;
    }
  }
}

TEST(ZVQueue, WorkWithoutAProcessorRunsOnTheFreeingThread) {
  std::thread::id ranOn;
  ZVQueue().enqueueInvocation([&] { ranOn = std::this_thread::get_id(); });
  EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST(ZVQueue, MayBeFreedByOneOfItsOwnInvocations) {
  for (const NSUInteger processors : {1U, 3U}) {
    auto queue = make<ZVQueue>(processors);
    std::promise<void> released;
    std::promise<int> countWhenFreed;
    auto result = countWhenFreed.get_future();
    std::atomic<int> count = 0;
    queue->enqueueInvocation(
        [&, last = queue, go = released.get_future().share(),
         report = std::make_shared<std::promise<int>>(std::move(countWhenFreed))]() mutable {
          go.wait();
          last = nullptr;
          report->set_value(count);
        });
    for (int i = 0; i < 10; ++i) queue->enqueueInvocation([&] { ++count; });
    queue = nullptr;
    released.set_value();
    EXPECT_EQ(result.get(), 10);
  }
}

/// Its freeing waits for its processor's work, and then for the processor's thread.
std::string freeingWithACancellationPending() {
  constexpr int kInvocations = 100;
  static std::atomic<int> count = 0;
  std::string failure = test::endingAtTheNextCancellationPointAfter([] {
    auto queue = make<ZVQueue>(1);
    for (int i = 0; i < kInvocations; ++i) queue->enqueueInvocation([] { ++count; });
    return [queue]() mutable { queue = nullptr; };
  });
  if (failure.empty() && count != kInvocations) failure = "The queue was freed before its work was done";
  return failure;
}

TEST(ZVQueueDeathTest, FreeingWithACancellationPendingFinishesTheWorkAndThenTheThreadEnds) {
  EXPECT_ONLY_THE_THREAD_ENDS(freeingWithACancellationPending());
}

}  // namespace
}  // namespace zv

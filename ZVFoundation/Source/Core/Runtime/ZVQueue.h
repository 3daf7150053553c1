#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "ZVFoundation/Platform/Objects/NSInvocation.h"

namespace zv {

class ZVQueueProcessor;

/// A first-in-first-out queue of invocations, served by one thread for each of its processors. Any
/// thread may add work or processors. An exception that an invocation raises is logged. An invocation
/// that ends its thread (`pthread_exit`, or a cancellation) ends only that thread, and its processor
/// goes on serving on a new one.
///
/// Freeing the queue returns only after all its work has run and the threads of its processors have
/// ended, save the freeing thread itself when that is one of them. Work that no processor is there
/// to take runs on the freeing thread.
class ZV_EXPORT ZVQueue : public NSObject {
 public:
  /// Nothing runs until processors are started.
  ZVQueue();
  explicit ZVQueue(NSUInteger numberOfQueueProcessors);
  ~ZVQueue() override;

  void startQueueProcessors(NSUInteger count);

  /// A nil invocation raises `NSInvalidArgumentException`.
  void enqueueInvocation(NSInvocation invocation);
  /// Both raise here, and enqueue nothing, when the target would refuse the call.
  void enqueueTarget(const Ref<NSObject>& target, const Selector& selector);
  void enqueueTarget(const Ref<NSObject>& target, const Selector& selector, const Ref<NSObject>& object);

  /// Waits for the oldest invocation and takes it; nil once the queue is shutting down.
  NSInvocation nextInvocationInQueue();

  /// Has each processor finish its current invocation and end, and waits for that.
  void shutdownAllQueueProcessors();

 private:
  friend class ZVQueueProcessor;
  class Pending;

  std::vector<Ref<ZVQueueProcessor>> processorsOnOtherThreads();

  /// Shared with the processors, one of which may outlive the queue by having freed it.
  const std::shared_ptr<Pending> _queue;
  std::mutex _queueProcessorsLock;
  std::vector<Ref<ZVQueueProcessor>> _queueProcessors;
};

/// One worker of a `ZVQueue`. It does not keep the queue alive.
class ZV_EXPORT ZVQueueProcessor : public NSObject {
 public:
  explicit ZVQueueProcessor(const ZVQueue& queue) : _queue(queue._queue) {}
  /// Waits for the thread to end, unless it is the thread that frees the processor.
  ~ZVQueueProcessor() override;

  /// The thread keeps the processor alive. A second call raises `NSInternalInconsistencyException`.
  void startProcessingInNewThread();
  /// Runs invocations on the calling thread until the queue shuts down, or an invocation ends the
  /// thread; the processor then ends too, unless the thread was its own.
  void threadedProcessQueue();
  /// Returns when the processor has ended and its thread is gone.
  void blockUntilDone();

 private:
  friend class ZVQueue;

  bool isOnCurrentThread();
  NSInvocation acquireNextInvocation();
  /// For the processor's thread when an invocation has ended it: the processor goes on serving on a
  /// new one, so that the queue keeps its number of processors.
  void continueOnNewThread() noexcept;
  /// Needs `_exitLock`.
  void markDone();

  const std::shared_ptr<ZVQueue::Pending> _queue;
  std::mutex _exitLock;
  std::condition_variable _didExit;
  std::thread::id _thread;
  bool _isDone = false;
  std::thread _worker;
};

}  // namespace zv

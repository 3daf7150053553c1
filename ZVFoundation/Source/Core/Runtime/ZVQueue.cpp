#include "ZVFoundation/Source/Core/Runtime/ZVQueue.h"

#include <deque>

#include "ZVFoundation/Platform/Objects/NSException.h"
#include "ZVFoundation/Platform/Objects/NSLog.h"
#include "ZVFoundation/Platform/Objects/Private/CurrentException.h"
#include "ZVFoundation/Platform/Scheduling/Private/CancellationHeldOff.h"

namespace zv {
namespace {

/// Call from a handler.
void logCurrentException() {
  constexpr const char* kFormat = "Exception occurred in queue processor: %@ (%@)";
  try {
    throw;
  } catch (const NSException& exception) {
    NSLog(kFormat, exception.reason(), exception.name());
  } catch (const std::exception& exception) {
    NSLog(kFormat, exception, nameOfClass(typeid(exception)));
  } catch (...) {
    NSLog("Exception occurred in queue processor: %@", describeCurrentException());
  }
}

void invokeLoggingExceptions(const NSInvocation& invocation) {
  handlingExceptions([&] { invocation.invoke(); }, logCurrentException);
}

}  // namespace

class ZVQueue::Pending {
 public:
  void add(NSInvocation invocation) {
    {
      const std::lock_guard lock(_queueLock);
      _invocations.push_back(std::move(invocation));
    }
    _hasNews.notify_one();
  }

  NSInvocation waitForNext() {
    std::unique_lock lock(_queueLock);
    _hasNews.wait(lock, [&] { return _shuttingDownProcessors || !_invocations.empty(); });
    return _shuttingDownProcessors ? NSInvocation() : takeOldest();
  }

  NSInvocation takeLeftover() {
    const std::lock_guard lock(_queueLock);
    return _invocations.empty() ? NSInvocation() : takeOldest();
  }

  void waitUntilAllAreTaken() {
    std::unique_lock lock(_queueLock);
    _didEmpty.wait(lock, [&] { return _shuttingDownProcessors || _invocations.empty(); });
  }

  void shutDown() {
    const std::lock_guard lock(_queueLock);
    _shuttingDownProcessors = true;
    _hasNews.notify_all();
  }

 private:
  NSInvocation takeOldest() {
    NSInvocation oldest = std::move(_invocations.front());
    _invocations.pop_front();
    if (_invocations.empty()) _didEmpty.notify_all();
    return oldest;
  }

  std::mutex _queueLock;
  std::condition_variable _hasNews;
  std::condition_variable _didEmpty;
  std::deque<NSInvocation> _invocations;
  bool _shuttingDownProcessors = false;
};

ZVQueue::ZVQueue() : _queue(std::make_shared<Pending>()) {}

// Delegates, so that the destructor ends the earlier processors when a later one cannot be started.
ZVQueue::ZVQueue(NSUInteger numberOfQueueProcessors) : ZVQueue() {
  startQueueProcessors(numberOfQueueProcessors);
}

// It waits for the processors and their threads, and runs what is left: a cancellation acts after it.
ZVQueue::~ZVQueue() {
  const CancellationHeldOff heldOff;
  if (!processorsOnOtherThreads().empty()) _queue->waitUntilAllAreTaken();
  shutdownAllQueueProcessors();
  while (const NSInvocation leftover = _queue->takeLeftover()) invokeLoggingExceptions(leftover);
  // The last invocations, here or on the processors, may have added processors, which end at once.
  shutdownAllQueueProcessors();
}

void ZVQueue::startQueueProcessors(NSUInteger count) {
  const std::lock_guard lock(_queueProcessorsLock);
  for (NSUInteger i = 0; i < count; ++i) {
    auto processor = make<ZVQueueProcessor>(*this);
    processor->startProcessingInNewThread();
    _queueProcessors.push_back(std::move(processor));
  }
}

void ZVQueue::enqueueInvocation(NSInvocation invocation) {
  if (!invocation) NSException::raise(NSInvalidArgumentException, "The invocation must not be nil");
  _queue->add(std::move(invocation));
}

void ZVQueue::enqueueTarget(const Ref<NSObject>& target, const Selector& selector) {
  enqueueInvocation({target, selector});
}

void ZVQueue::enqueueTarget(const Ref<NSObject>& target, const Selector& selector,
                            const Ref<NSObject>& object) {
  enqueueInvocation({target, selector, object});
}

NSInvocation ZVQueue::nextInvocationInQueue() { return _queue->waitForNext(); }

void ZVQueue::shutdownAllQueueProcessors() {
  _queue->shutDown();
  for (const auto& processor : processorsOnOtherThreads()) processor->blockUntilDone();
}

std::vector<Ref<ZVQueueProcessor>> ZVQueue::processorsOnOtherThreads() {
  const std::lock_guard lock(_queueProcessorsLock);
  std::vector<Ref<ZVQueueProcessor>> others = _queueProcessors;
  std::erase_if(others, [](const auto& processor) { return processor->isOnCurrentThread(); });
  return others;
}

ZVQueueProcessor::~ZVQueueProcessor() {
  if (!_worker.joinable()) return;
  // The thread that drops the last reference to its own processor is about to end by itself.
  if (_worker.get_id() == std::this_thread::get_id()) {
    _worker.detach();
  } else {
    const CancellationHeldOff heldOff;
    _worker.join();
  }
}

void ZVQueueProcessor::startProcessingInNewThread() {
  NSAssert(!_worker.joinable(), "A queue processor has one thread");
  _worker = std::thread([self = Ref<ZVQueueProcessor>(this)] { self->threadedProcessQueue(); });
}

void ZVQueueProcessor::threadedProcessQueue() {
  std::unique_lock lock(_exitLock);
  _thread = std::this_thread::get_id();
  lock.unlock();

  try {
    while (const NSInvocation invocation = acquireNextInvocation()) invokeLoggingExceptions(invocation);
  } catch (...) {
    // Only a forced unwind leaves the loop: an invocation ended the thread, which must go on ending.
    continueOnNewThread();
    throw;
  }

  lock.lock();
  markDone();
}

void ZVQueueProcessor::continueOnNewThread() noexcept {
  const std::lock_guard lock(_exitLock);
  // A processor that the host ran on a thread of its own ends with that thread.
  if (_worker.get_id() == std::this_thread::get_id()) {
    std::shared_ptr<std::thread> ended;
    try {
      ended = std::make_shared<std::thread>(std::move(_worker));
      // The new thread first waits for this one, so that a wait for the processor's thread covers both.
      _worker = std::thread([self = Ref<ZVQueueProcessor>(this), ended] {
        ended->join();
        self->threadedProcessQueue();
      });
      return;
    } catch (const std::exception& exception) {
      NSLog("A queue processor whose thread was ended could not start another one; it ends: %@", exception);
      if (ended) _worker = std::move(*ended);
    }
  }
  markDone();
}

void ZVQueueProcessor::markDone() {
  _isDone = true;
  _didExit.notify_all();
}

NSInvocation ZVQueueProcessor::acquireNextInvocation() {
  try {
    return _queue->waitForNext();
  } catch (const std::exception& exception) {
    NSLog(
        "Exception occurred when acquiring the next invocation in a queue; shutting down. "
        "This really should never happen, but apparently it did. Exception: %@ (%@)",
        exception, nameOfClass(typeid(exception)));
    return {};
  }
}

void ZVQueueProcessor::blockUntilDone() {
  std::unique_lock lock(_exitLock);
  _didExit.wait(lock, [&] { return _isDone; });
  // Under the lock, so that two callers never join at once. The thread needs the lock no more.
  if (_worker.joinable()) _worker.join();
}

bool ZVQueueProcessor::isOnCurrentThread() {
  const std::lock_guard lock(_exitLock);
  return _thread == std::this_thread::get_id();
}

}  // namespace zv

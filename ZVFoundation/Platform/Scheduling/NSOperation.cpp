#include "ZVFoundation/Platform/Scheduling/NSOperation.h"

#include <deque>
#include <thread>

#include "ZVFoundation/Platform/Objects/NSLog.h"
#include "ZVFoundation/Platform/Objects/Private/CurrentException.h"
#include "ZVFoundation/Platform/Scheduling/NSThread.h"

namespace zv {

void NSOperation::start() {
  try {
    if (!isCancelled()) main();
  } catch (...) {
    finish();
    throw;
  }
  finish();
}

void NSOperation::finish() {
  const std::lock_guard lock(_mutex);
  _isFinished = true;
  _didFinish.notify_all();
}

bool NSOperation::isFinished() const {
  const std::lock_guard lock(_mutex);
  return _isFinished;
}

void NSOperation::waitUntilFinished() const {
  std::unique_lock lock(_mutex);
  _didFinish.wait(lock, [&] { return _isFinished; });
}

NSInvocationOperation::NSInvocationOperation(const Ref<NSObject>& target, const Selector& selector,
                                             const Ref<NSObject>& object)
    : _invocation(selector.takesArguments() || object ? NSInvocation(target, selector, object)
                                                      : NSInvocation(target, selector)) {}

void NSInvocationOperation::main() { _invocation.invoke(); }

/// What the queue shares with its threads, which may outlive it.
class NSOperationQueue::Work : public std::enable_shared_from_this<Work> {
 public:
  /// Makes a change under the lock, and then starts the threads that it calls for.
  template <class Change>
  void update(Change change) {
    const std::lock_guard lock(_mutex);
    change(*this);
    while (!isSuspended && _threads < std::min(limit, _running.size() + waiting.size())) {
      NSThread::detachNewThread([self = shared_from_this()] { self->serve(); });
      ++_threads;
    }
  }

  Ref<NSArray> unfinishedOperations() {
    NSArray::Storage operations;
    const std::lock_guard lock(_mutex);
    std::copy_if(_running.begin(), _running.end(), std::back_inserter(operations),
                 [](const auto& operation) { return !operation->isFinished(); });
    operations.insert(operations.end(), waiting.begin(), waiting.end());
    return make<NSArray>(std::move(operations));
  }

  void waitUntilIdle() {
    std::unique_lock lock(_mutex);
    _threadDidEnd.wait(lock, [&] { return _threads == 0 && waiting.empty(); });
  }

  std::deque<Ref<NSOperation>> waiting;
  NSUInteger limit = std::max(1U, std::thread::hardware_concurrency());
  bool isSuspended = false;

 private:
  void serve() {
    Ref<NSOperation> operation;
    try {
      while ((operation = takeNextOrEnd())) {
        runLoggingExceptions(*operation);
        const std::lock_guard lock(_mutex);
        std::erase(_running, operation);
      }
    } catch (...) {
      // Only a forced unwind leaves the loop: the operation ended the thread, which must go on
      // ending. It no longer counts, so that another thread takes its place.
      leave(operation);
      throw;
    }
  }

  static void runLoggingExceptions(NSOperation& operation) {
    handlingExceptions(
        [&] { operation.start(); },
        [&] { NSLog("Exception raised by %@: %@", operation.className(), describeCurrentException()); });
  }

  /// For a thread that ends while it runs `operation`, which may be nil.
  void leave(const Ref<NSOperation>& operation) noexcept {
    try {
      update([&](Work& work) {
        std::erase(work._running, operation);
        --work._threads;
        work._threadDidEnd.notify_all();
      });
    } catch (const std::exception& exception) {
      // The waiting operations start with the next change to the queue.
      NSLog("An operation queue could not start a thread: %@", exception);
    }
  }

  /// Nil tells the calling thread to end, and it no longer counts from then on.
  Ref<NSOperation> takeNextOrEnd() {
    const std::lock_guard lock(_mutex);
    if (isSuspended || waiting.empty() || _threads > limit) {
      --_threads;
      _threadDidEnd.notify_all();
      return nullptr;
    }
    _running.push_back(std::move(waiting.front()));
    waiting.pop_front();
    return _running.back();
  }

  std::mutex _mutex;
  std::condition_variable _threadDidEnd;
  std::vector<Ref<NSOperation>> _running;
  NSUInteger _threads = 0;
};

NSOperationQueue::NSOperationQueue() : _work(std::make_shared<Work>()) {}

void NSOperationQueue::setMaxConcurrentOperationCount(NSUInteger count) {
  _work->update([&](Work& work) { work.limit = std::max<NSUInteger>(1, count); });
}

void NSOperationQueue::setSuspended(bool isSuspended) {
  _work->update([&](Work& work) { work.isSuspended = isSuspended; });
}

void NSOperationQueue::addOperation(const Ref<NSOperation>& operation) {
  checkNotNil(operation, "operation");
  _work->update([&](Work& work) { work.waiting.push_back(operation); });
}

Ref<NSArray> NSOperationQueue::operations() const { return _work->unfinishedOperations(); }

void NSOperationQueue::cancelAllOperations() {
  // Last first: the operations behind one that ends early must not start in its place.
  const Ref<NSArray> all = operations();
  for (NSUInteger left = all->count(); left > 0; --left) all->objectAtIndex<NSOperation>(left - 1)->cancel();
}

void NSOperationQueue::waitUntilAllOperationsAreFinished() const { _work->waitUntilIdle(); }

}  // namespace zv

#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "ZVFoundation/Platform/Objects/NSInvocation.h"
#include "ZVFoundation/Platform/Values/NSArray.h"

namespace zv {

/// A piece of work for an operation queue. A subclass overrides `main`. Any thread may ask about
/// it; what `main` wrote may be read once `isFinished` is true.
class ZV_EXPORT NSOperation : public NSObject {
 public:
  /// Runs `main` on this thread unless the operation is cancelled, and finishes it in any case.
  void start();
  virtual void main() {}

  /// An operation that has not started never will; a running one may look at `isCancelled`.
  void cancel() { _isCancelled = true; }
  bool isCancelled() const { return _isCancelled; }
  bool isFinished() const;
  void waitUntilFinished() const;

 private:
  void finish();

  std::atomic<bool> _isCancelled = false;
  mutable std::mutex _mutex;
  mutable std::condition_variable _didFinish;
  bool _isFinished = false;
};

/// An operation that makes one call.
class ZV_EXPORT NSInvocationOperation : public NSOperation {
 public:
  explicit NSInvocationOperation(NSInvocation invocation) : _invocation(std::move(invocation)) {}
  /// The selector takes `object`, or nothing at all, and `object` is then nil.
  NSInvocationOperation(const Ref<NSObject>& target, const Selector& selector, const Ref<NSObject>& object);

  void main() override;

 private:
  NSInvocation _invocation;
};

/// Runs operations on threads of its own, starting them in the order in which they were added. It
/// has no thread while it has no work, and finishes its work even if it is freed first. An
/// exception that leaves an operation is logged. An operation that ends its thread (`pthread_exit`, or
/// a cancellation) is finished, and another thread takes over the work behind it. Any thread may use it.
class ZV_EXPORT NSOperationQueue : public NSObject {
 public:
  NSOperationQueue();

  /// The number of processor cores at first; at least 1.
  void setMaxConcurrentOperationCount(NSUInteger count);
  /// A suspended queue starts no further operation.
  void setSuspended(bool isSuspended);

  void addOperation(const Ref<NSOperation>& operation);
  /// Those that are running or waiting.
  Ref<NSArray> operations() const;
  void cancelAllOperations();
  void waitUntilAllOperationsAreFinished() const;

 private:
  class Work;

  std::shared_ptr<Work> _work;
};

}  // namespace zv

#pragma once

#include <mutex>
#include <vector>

#include "ZVFoundation/Platform/Scheduling/NSLock.h"
#include "ZVFoundation/Source/Core/Runtime/ZVException.h"

namespace zv {

/// A recursive lock that remembers where it was taken, for finding a lock that is never released.
class ZV_EXPORT ZVDebugRecursiveLock : public NSRecursiveLock {
 public:
  void lock() override;
  /// Raises `NSRangeException` when the lock is not held at all.
  void unlock() override;

  /// Logs the stack of each `lock` that has not been matched by an `unlock`. Any thread may ask.
  void printStatus() const;

 private:
  mutable std::mutex _stackTracesLock;
  std::vector<ZVSuperSecretDebugException> _stackTraces;
};

}  // namespace zv

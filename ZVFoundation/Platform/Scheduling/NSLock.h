#pragma once

#include <mutex>

#include "ZVFoundation/Platform/Objects/NSObject.h"

namespace zv {

/// The protocol of a lock; `std::lock_guard` takes one.
class ZV_EXPORT NSLocking {
 public:
  virtual void lock() = 0;
  virtual void unlock() = 0;

 protected:
  ~NSLocking() = default;
};

/// A lock that its holder may take again.
class ZV_EXPORT NSRecursiveLock : public NSObject, public NSLocking {
 public:
  void lock() override { _mutex.lock(); }
  void unlock() override { _mutex.unlock(); }

 private:
  std::recursive_mutex _mutex;
};

}  // namespace zv

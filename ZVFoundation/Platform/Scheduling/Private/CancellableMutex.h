#pragma once

#include <pthread.h>

namespace zv {

/// A mutex for `std::lock_guard` whose `lock` is a cancellation point, whether or not it must wait:
/// a thread cancelled before or while it waits ends at once, rather than after whoever holds it has
/// finished. For a lock held through slow work that another thread's cancellation must not wait
/// for, such as a walk of the user database, on paths that are cancellation points already. A
/// thread cancelled in `lock` holds nothing.
class CancellableMutex {
 public:
  CancellableMutex() = default;
  CancellableMutex(const CancellableMutex&) = delete;
  CancellableMutex& operator=(const CancellableMutex&) = delete;
  ~CancellableMutex() {
    pthread_cond_destroy(&_released);
    pthread_mutex_destroy(&_guard);
  }

  void lock() {
    pthread_testcancel();
    pthread_mutex_lock(&_guard);
    // A cancellation in the wait takes `_guard` again before the thread unwinds.
    struct Unlocks {
      explicit Unlocks(pthread_mutex_t& guard) : guard(guard) {}
      Unlocks(const Unlocks&) = delete;
      Unlocks& operator=(const Unlocks&) = delete;
      ~Unlocks() { pthread_mutex_unlock(&guard); }
      pthread_mutex_t& guard;
    } const unlocks(_guard);
    while (_isHeld) pthread_cond_wait(&_released, &_guard);
    _isHeld = true;
  }

  void unlock() {
    pthread_mutex_lock(&_guard);
    _isHeld = false;
    pthread_mutex_unlock(&_guard);
    pthread_cond_signal(&_released);
  }

 private:
  pthread_mutex_t _guard = PTHREAD_MUTEX_INITIALIZER;
  pthread_cond_t _released = PTHREAD_COND_INITIALIZER;
  bool _isHeld = false;
};

}  // namespace zv

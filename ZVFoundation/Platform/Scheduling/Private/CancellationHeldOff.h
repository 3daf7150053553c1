#pragma once

#include <pthread.h>

namespace zv {

/// Holds cancellation off for as long as it lives, then gives the thread back the state that it
/// had. For work that must not end half done: a call that holds a C library's lock, or a free that
/// closes or waits inside a destructor, which must not act on a cancellation. A cancellation that
/// comes meanwhile stays pending, and acts at the next cancellation point after it;
/// `pthread_setcancelstate` is none.
class CancellationHeldOff {
 public:
  CancellationHeldOff() noexcept { pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, &_state); }
  ~CancellationHeldOff() { pthread_setcancelstate(_state, nullptr); }
  CancellationHeldOff(const CancellationHeldOff&) = delete;
  CancellationHeldOff& operator=(const CancellationHeldOff&) = delete;

 private:
  int _state = PTHREAD_CANCEL_ENABLE;
};

}  // namespace zv

#pragma once

#include "ZVFoundation/Platform/Objects/NSInvocation.h"

namespace zv {

class ZV_EXPORT NSThread {
 public:
  NSThread() = delete;

  /// True on the thread with which the process began.
  static bool isMainThread();

  /// Runs `body` on a new thread, which ends when it returns. Nothing catches its exceptions.
  static void detachNewThread(NSInvocation body);
};

/// Hands `call` to the main run loop, in the default mode; calls arrive in the order in which they
/// were handed over. With `waitUntilDone` it returns after the call has run, and on the main thread
/// itself makes the call at once.
ZV_EXPORT void performOnMainThread(NSInvocation call, bool waitUntilDone = false);

}  // namespace zv

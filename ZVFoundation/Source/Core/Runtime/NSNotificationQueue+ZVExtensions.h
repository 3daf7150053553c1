#pragma once

#include "ZVFoundation/Platform/Scheduling/NSNotificationQueue.h"
#include "ZVFoundation/Platform/Scheduling/NSThread.h"

namespace zv {

/// Enqueues at once on the main thread; from any other, hands the enqueuing over without waiting.
inline void enqueueNotificationOnMainThread(const Ref<NSNotificationQueue>& self,
                                            const Ref<NSNotification>& notification,
                                            NSPostingStyle postingStyle,
                                            NSNotificationCoalescing coalesceMask,
                                            const Ref<NSArray>& modes) {
  performOnMainThread({self, ZV_SELECTOR(NSNotificationQueue, enqueueNotification), notification,
                       postingStyle, coalesceMask, modes},
                      NSThread::isMainThread());
}

}  // namespace zv

#pragma once

#include <vector>

#include "ZVFoundation/Platform/Scheduling/NSNotificationCenter.h"

namespace zv {

enum NSPostingStyle : NSUInteger {
  NSPostWhenIdle = 1,  ///< After the other calls that are due on the run loop.
  NSPostASAP = 2,      ///< On the run loop's next round.
  NSPostNow = 3,
};

/// Bits that say what must be the same for a notification to count as one that is already queued.
using NSNotificationCoalescing = NSUInteger;
inline constexpr NSNotificationCoalescing NSNotificationNoCoalescing = 0;
inline constexpr NSNotificationCoalescing NSNotificationCoalescingOnName = 1;
inline constexpr NSNotificationCoalescing NSNotificationCoalescingOnSender = 2;

/// Posts notifications later, from the run loop of the thread that enqueues them. It serves one
/// thread; what is still queued when it is freed is dropped.
class ZV_EXPORT NSNotificationQueue : public NSObject {
 public:
  explicit NSNotificationQueue(Ref<NSNotificationCenter> center = &NSNotificationCenter::defaultCenter())
      : _center(std::move(center)) {}

  /// A notification that counts as one already queued is dropped; with `NSPostNow` it is posted in
  /// that one's place. Nil modes are the default mode.
  void enqueueNotification(const Ref<NSNotification>& notification, NSPostingStyle style,
                           NSNotificationCoalescing coalesceMask, const Ref<NSArray>& modes);

 private:
  void postIfQueued(const Ref<NSNotification>& notification);

  Ref<NSNotificationCenter> _center;
  std::vector<Ref<NSNotification>> _queued;
};

}  // namespace zv

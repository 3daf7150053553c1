/*
 * Lists notifications and has the current run loop post them later. Each listed entry has a run
 * loop call that posts it only if it is still listed. Dropping an entry therefore leaves its call
 * to do nothing.
 */
#include "ZVFoundation/Platform/Scheduling/NSNotificationQueue.h"

#include "ZVFoundation/Platform/Scheduling/NSRunLoop.h"

namespace zv {

void NSNotificationQueue::enqueueNotification(const Ref<NSNotification>& notification, NSPostingStyle style,
                                              NSNotificationCoalescing coalesceMask,
                                              const Ref<NSArray>& modes) {
  checkNotNil(notification, "notification");
  // With both bits set, name and sender must both agree; with the name bit alone, the sender may
  // differ.
  const auto countsAsSame = [&](const Ref<NSNotification>& other) {
    return coalesceMask != NSNotificationNoCoalescing &&
           ((coalesceMask & NSNotificationCoalescingOnName) == 0 ||
            other->name()->isEqualToString(notification->name())) &&
           ((coalesceMask & NSNotificationCoalescingOnSender) == 0 ||
            other->object() == notification->object());
  };
  if (style == NSPostNow) {
    std::erase_if(_queued, countsAsSame);
    _center->postNotification(notification);
    return;
  }
  if (std::any_of(_queued.begin(), _queued.end(), countsAsSame)) return;

  _queued.push_back(notification);
  const auto post = [weakSelf = Weak<NSNotificationQueue>(this), notification] {
    if (const auto self = weakSelf.lock()) self->postIfQueued(notification);
  };
  // Lower orders run first, so idle posts come after calls of order 0.
  NSRunLoop::currentRunLoop()->perform(post, style == NSPostWhenIdle ? UINT64_MAX : 0,
                                       modes ? modes : NSArray::array({NSDefaultRunLoopMode}));
}

void NSNotificationQueue::postIfQueued(const Ref<NSNotification>& notification) {
  const auto entry = std::find(_queued.begin(), _queued.end(), notification);
  if (entry == _queued.end()) return;
  // Erased before posting, since an observer may enqueue again and change the list.
  _queued.erase(entry);
  _center->postNotification(notification);
}

}  // namespace zv

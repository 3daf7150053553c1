/*
 * Posts a notification from any thread so that its observers are called on the main thread. The
 * shorter form passes nil user info to the longer one, which does the work.
 */
#pragma once

#include "ZVFoundation/Platform/Scheduling/NSNotificationCenter.h"
#include "ZVFoundation/Platform/Scheduling/NSThread.h"

namespace zv {

/// Makes the notification now, and has the center post it on the main thread.
inline void postNotificationNameOnMainThread(const Ref<NSNotificationCenter>& self, const Ref<NSString>& name,
                                             const Ref<NSObject>& object, const Ref<NSDictionary>& userInfo,
                                             bool waitUntilDone) {
  // Name, object and user info are bound together on the caller's thread, before the hand-over.
  performOnMainThread({self, ZV_SELECTOR(NSNotificationCenter, postNotification),
                       NSNotification::notificationWithName(name, object, userInfo)},
                      waitUntilDone);
}

inline void postNotificationNameOnMainThread(const Ref<NSNotificationCenter>& self, const Ref<NSString>& name,
                                             const Ref<NSObject>& object, bool waitUntilDone) {
  // The fifth argument selects the form above.
  postNotificationNameOnMainThread(self, name, object, nullptr, waitUntilDone);
}

}  // namespace zv

/*
 * Keeps a list of registrations and calls the matching ones on the posting thread. The mutex
 * guards only the list: posting and removing walk a snapshot of it, so an observer may add, remove
 * or post from inside its own call. Removal just flags the shared registration, and the next
 * snapshot sweeps flagged entries out.
 */
#include "ZVFoundation/Platform/Scheduling/NSNotificationCenter.h"

#include <atomic>
#include <optional>

#include "ZVFoundation/Platform/Objects/Immortal.h"

namespace zv {

struct NSNotificationCenter::Observation {
  Weak<NSObject> observer;
  Selector selector;
  Ref<NSString> name;
  // Unset means any object, which differs from a set handle whose object has gone.
  std::optional<Weak<NSObject>> object;
  // Atomic, because it is set and read without the center's lock.
  std::atomic<bool> isRemoved = false;

  bool matches(const NSNotification& notification) const {
    if (isRemoved || (name && !name->isEqualToString(notification.name()))) return false;
    // A filter object that has gone locks to nil, so without the first test it would match
    // notifications that carry no object.
    return !object || (notification.object() && object->lock() == notification.object());
  }
};

NSNotificationCenter& NSNotificationCenter::defaultCenter() {
  static Immortal<NSNotificationCenter> center;
  return *center;
}

void NSNotificationCenter::addObserver(const Ref<NSObject>& observer, const Selector& selector,
                                       const Ref<NSString>& name, const Ref<NSObject>& object) {
  selector.checkCall(observer, Ref<NSNotification>());
  auto observation = std::make_shared<Observation>();
  observation->observer = observer;
  observation->selector = selector;
  if (name) observation->name = name->copy();
  if (object) observation->object = object;

  const std::lock_guard lock(_mutex);
  _observations.push_back(std::move(observation));
}

void NSNotificationCenter::removeObserver(const Ref<NSObject>& observer) {
  for (const auto& observation : observations()) {
    const Ref<NSObject> current = observation->observer.lock();
    if (!current || current == observer) observation->isRemoved = true;
  }
}

/// A snapshot, so that observers are called and freed outside the lock.
std::vector<std::shared_ptr<NSNotificationCenter::Observation>> NSNotificationCenter::observations() {
  const std::lock_guard lock(_mutex);
  std::erase_if(_observations, [](const auto& observation) { return observation->isRemoved.load(); });
  return _observations;
}

void NSNotificationCenter::postNotification(const Ref<NSNotification>& notification) {
  for (const auto& observation : observations()) {
    // The strong reference keeps the observer alive through its call; a nil one flags the entry,
    // which then fails to match.
    const Ref<NSObject> observer = observation->observer.lock();
    if (!observer) observation->isRemoved = true;
    if (observation->matches(*notification)) observation->selector.sendTo(observer, notification);
  }
}

void NSNotificationCenter::postNotificationName(const Ref<NSString>& name, const Ref<NSObject>& object,
                                                const Ref<NSDictionary>& userInfo) {
  postNotification(NSNotification::notificationWithName(name, object, userInfo));
}

}  // namespace zv

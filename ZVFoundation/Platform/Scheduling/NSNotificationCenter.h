#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "ZVFoundation/Platform/Objects/Selector.h"
#include "ZVFoundation/Platform/Objects/Weak.h"
#include "ZVFoundation/Platform/Values/NSDictionary.h"
#include "ZVFoundation/Platform/Values/NSString.h"

namespace zv {

class ZV_EXPORT NSNotification : public NSObject {
 public:
  NSNotification(const Ref<NSString>& name, Ref<NSObject> object, Ref<NSDictionary> userInfo)
      : _name(name->copy()), _object(std::move(object)), _userInfo(std::move(userInfo)) {}

  static Ref<NSNotification> notificationWithName(const Ref<NSString>& name, Ref<NSObject> object = nullptr,
                                                  Ref<NSDictionary> userInfo = nullptr) {
    return make<NSNotification>(name, std::move(object), std::move(userInfo));
  }

  const Ref<NSString>& name() const { return _name; }
  const Ref<NSObject>& object() const { return _object; }
  const Ref<NSDictionary>& userInfo() const { return _userInfo; }

 private:
  Ref<NSString> _name;
  Ref<NSObject> _object;
  Ref<NSDictionary> _userInfo;
};

/// Tells observers of notifications, at once and on the posting thread. Any thread may use it.
/// Observers are held weakly: one that has gone, or has been removed, is told nothing.
class ZV_EXPORT NSNotificationCenter : public NSObject {
 public:
  static NSNotificationCenter& defaultCenter();

  /// The selector takes the notification. A nil `name` or `object` matches every one.
  void addObserver(const Ref<NSObject>& observer, const Selector& selector, const Ref<NSString>& name,
                   const Ref<NSObject>& object = nullptr);
  void removeObserver(const Ref<NSObject>& observer);

  void postNotification(const Ref<NSNotification>& notification);
  void postNotificationName(const Ref<NSString>& name, const Ref<NSObject>& object = nullptr,
                            const Ref<NSDictionary>& userInfo = nullptr);

 private:
  struct Observation;

  std::vector<std::shared_ptr<Observation>> observations();

  std::mutex _mutex;
  std::vector<std::shared_ptr<Observation>> _observations;
};

}  // namespace zv

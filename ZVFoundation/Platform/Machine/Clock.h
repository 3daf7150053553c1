#pragma once

#include "ZVFoundation/Platform/Objects/NSObject.h"
#include "ZVFoundation/Platform/Objects/Service.h"

namespace zv {

/// The source of all time in the library: dates read `now`, timers read `uptime`.
class ZV_EXPORT Clock : public NSObject {
 public:
  static ServiceSlot<Clock>& slot();
  static Ref<Clock> current() { return slot().get(); }

  /// Seconds since 1970-01-01 00:00:00 GMT.
  virtual NSTimeInterval now() const;

  /// Seconds since some fixed moment; never goes back, whatever happens to the date.
  virtual NSTimeInterval uptime() const;
};

}  // namespace zv

#pragma once

#include "ZVFoundation/Platform/Values/NSURL.h"

namespace zv {

class NSTimer;

/// What a `ZVDAVRunner` does with its request.
enum class ZVDAVOperation : std::int32_t {
  Options = 0,
  Reserved = 1,
  MakeCollection = 2,
  Delete = 3,
  MakeCalendar = 4,
  FindProperties = 5,
  PatchProperties = 6,
  Report = 7,
  Fetch = 8,
};

/// What a runner needs of the pool that holds it.
class ZV_EXPORT ZVDAVRunnerManager {
 public:
  /// "scheme:host:port:user": runners with the same key can stand in for each other.
  virtual Ref<NSString> keyStringForURL(const Ref<NSURL>& url, const Ref<NSString>& username) const = 0;

  /// Called on the main thread. The timer's user information is an array of the key and the UUID of
  /// a runner that has been idle for a minute.
  virtual void timeToCloseConnection(const Ref<NSTimer>& timer) = 0;

 protected:
  ~ZVDAVRunnerManager() = default;
};

}  // namespace zv

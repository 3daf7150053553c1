#pragma once

#include "ZVFoundation/Platform/Values/NSURL.h"

namespace zv {

class NSTimer;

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

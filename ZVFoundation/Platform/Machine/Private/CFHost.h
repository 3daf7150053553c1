#pragma once

#include <sys/socket.h>

#include <functional>
#include <vector>

#include "ZVFoundation/Platform/Values/NSString.h"

namespace zv {

/// One resolution of a host name. Releasing it withdraws its callback.
class CFHost : public NSObject {
 public:
  /// Gets the addresses in the resolver's order; none when the name did not resolve.
  using Callback =
      std::function<void(const Ref<CFHost>& host, const std::vector<sockaddr_storage>& addresses)>;

  explicit CFHost(Callback callback) : _callback(std::move(callback)) {}

  const Callback& callback() const { return _callback; }

 private:
  const Callback _callback;
};

/// Resolves `name` in the background, and calls back once, on the main run loop. Any thread may call.
[[nodiscard]] Ref<CFHost> CFHostStartInfoResolution(const Ref<NSString>& name, CFHost::Callback callback);

}  // namespace zv

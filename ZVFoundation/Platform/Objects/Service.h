#pragma once

#include <mutex>
#include <utility>

#include "ZVFoundation/Platform/Objects/Ref.h"

namespace zv {

/// Holds the process's one instance of a replaceable interface, such as the clock. The interface
/// offers it as `static ServiceSlot<Interface>& slot()`. Any thread may use it.
template <class Interface>
class ServiceSlot {
 public:
  explicit ServiceSlot(Ref<Interface> service) : _service(std::move(service)) {}

  Ref<Interface> get() const {
    const std::lock_guard lock(_mutex);
    return _service;
  }

  Ref<Interface> exchange(Ref<Interface> service) {
    const std::lock_guard lock(_mutex);
    return std::exchange(_service, std::move(service));
  }

 private:
  mutable std::mutex _mutex;
  Ref<Interface> _service;
};

/// Puts another instance in the place of a service for as long as it lives.
template <class Interface>
class ScopedService {
 public:
  explicit ScopedService(Ref<Interface> service)
      : _previous(Interface::slot().exchange(std::move(service))) {}
  ScopedService(const ScopedService&) = delete;
  ScopedService& operator=(const ScopedService&) = delete;
  ~ScopedService() { Interface::slot().exchange(std::move(_previous)); }

 private:
  Ref<Interface> _previous;
};

}  // namespace zv

#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "ZVFoundation/Platform/Cryptography/Private/Library.h"

namespace zv::crypto {

/// One series serves every table, so that no handle is taken for one of another kind. It starts far
/// from the small numbers that an uninitialised variable tends to hold.
inline uint64_t newHandle() {
  static std::atomic<uint64_t> next = 0x5A56'0000'0000'0001;
  return next++;
}

/// Objects by handle, for any number of threads. An object lives on while a call still uses it.
template <class T, CSSMResult WhenUnknown>
class HandleTable {
 public:
  uint64_t add(std::shared_ptr<T> object) {
    const std::lock_guard lock(_mutex);
    return _objects.emplace(newHandle(), std::move(object)).first->first;
  }

  std::shared_ptr<T> find(uint64_t handle) const {
    const std::lock_guard lock(_mutex);
    const auto found = _objects.find(handle);
    require(found != _objects.end(), WhenUnknown);
    return found->second;
  }

  std::shared_ptr<T> remove(uint64_t handle) {
    const std::lock_guard lock(_mutex);
    auto node = _objects.extract(handle);
    require(!node.empty(), WhenUnknown);
    return std::move(node.mapped());
  }

  template <class Predicate>
  void removeIf(Predicate matches) {
    const std::lock_guard lock(_mutex);
    std::erase_if(_objects, [&](const auto& entry) { return matches(*entry.second); });
  }

 private:
  mutable std::mutex _mutex;
  std::unordered_map<uint64_t, std::shared_ptr<T>> _objects;
};

}  // namespace zv::crypto

#pragma once

#include <new>
#include <utility>

namespace zv {

/// Holds a function-local static that is never destroyed, so that threads which are still working
/// while the process exits can go on using it.
///
///     static Immortal<Cache> cache;
///     return *cache;
template <class T>
class Immortal {
 public:
  template <class... Arguments>
  explicit Immortal(Arguments&&... arguments) {
    new (_storage) T(std::forward<Arguments>(arguments)...);
  }
  Immortal(const Immortal&) = delete;
  Immortal& operator=(const Immortal&) = delete;

  T* get() { return std::launder(reinterpret_cast<T*>(_storage)); }
  T* operator->() { return get(); }
  T& operator*() { return *get(); }

 private:
  alignas(T) unsigned char _storage[sizeof(T)];
};

}  // namespace zv

#pragma once

#include <mutex>

#include "ZVFoundation/Platform/Objects/Ref.h"

namespace zv {

namespace detail {

/// What an object and its weak handles share. It outlives the object.
class ZV_EXPORT WeakCell : public RefCounted {
 public:
  explicit WeakCell(const RefCounted* object) : _object(object) {}

  static Ref<WeakCell> of(const RefCounted* object);
  static void detach(const RefCounted& object) noexcept;

  /// A new share of the object, or null once it has gone.
  RefCounted* share() noexcept;

 private:
  std::mutex _mutex;
  const RefCounted* _object;
};

}  // namespace detail

/// A handle that does not keep its object alive: how delegates, targets and observers are held.
///
///     if (auto delegate = _delegate.lock()) delegate->uploadDidFinish(this);
template <class T>
class Weak {
 public:
  Weak() = default;

  template <class Source>
    requires(!std::same_as<Source, Weak> && std::convertible_to<Source, Ref<T>>)
  Weak(const Source& object) {
    const auto owner = Ref<RefCounted>::adopt(Ref<T>(object).leak());
    _cell = detail::WeakCell::of(owner.get());
  }

  /// The object, or nil once it has gone. Any thread may ask.
  Ref<T> lock() const noexcept { return Ref<T>::adopt(_cell ? _cell.get()->share() : nullptr); }

 private:
  Ref<detail::WeakCell> _cell;
};

}  // namespace zv

#pragma once

#include <atomic>
#include <concepts>
#include <cstddef>
#include <string_view>
#include <type_traits>
#include <utility>

#include "ZVFoundation/Platform/Objects/Export.h"

namespace zv {

class NSObject;
class NSString;
template <class T>
class Ref;

namespace detail {
class WeakCell;
}

/// The count behind `Ref`. Derive from `NSObject`, not from this.
///
/// An object made by `make` is freed with its last `Ref`. An object may also live on the stack or
/// in a field; a `Ref` then never frees it, and must not outlive it.
class ZV_EXPORT RefCounted {
 public:
  RefCounted(const RefCounted&) = delete;
  RefCounted& operator=(const RefCounted&) = delete;
  virtual ~RefCounted();

 protected:
  RefCounted() = default;

 private:
  template <class>
  friend class Ref;
  friend class detail::WeakCell;

  void retain() const noexcept { _shares.fetch_add(1, std::memory_order_relaxed); }

  void release() const noexcept {
    // The sole owner of an object that nobody watches has no one to race with.
    const bool isSoleOwner =
        _shares.load(std::memory_order_acquire) == 1 && _weakCell.load(std::memory_order_relaxed) == nullptr;
    if (isSoleOwner || _shares.fetch_sub(1, std::memory_order_acq_rel) == 1) destroy();
  }

  /// Frees the object. However long a chain of owners is, this needs a bounded stack.
  void destroy() const noexcept;

  mutable std::atomic<std::size_t> _shares{1};
  mutable std::atomic<detail::WeakCell*> _weakCell{nullptr};
};

namespace detail {

template <class T>
concept Text = !std::is_null_pointer_v<T> && (std::is_convertible_v<const T&, std::string_view> ||
                                              std::is_convertible_v<const T&, std::u16string_view>);

template <class T>
concept HoldsStrings = std::same_as<T, NSString> || std::same_as<T, NSObject>;

template <class From, class To>
concept KindOf = std::same_as<To, NSObject> || std::is_base_of_v<To, From>;

ZV_EXPORT RefCounted* newString(std::string_view utf8);
ZV_EXPORT RefCounted* newString(std::u16string_view units);
ZV_EXPORT bool holdsText(const RefCounted* object, std::string_view utf8);
ZV_EXPORT bool holdsText(const RefCounted* object, std::u16string_view units);
[[noreturn]] ZV_EXPORT void raiseNilReceiver();

template <Text S>
bool isNullText(const S& text) {
  if constexpr (std::is_pointer_v<S>) {
    return text == nullptr;
  } else {
    return false;
  }
}

}  // namespace detail

/// The owning handle of an object: counted, null for nil, and safe to copy on any thread.
///
/// `T` is a class beneath `NSObject` or a protocol, and may be incomplete until the handle is used.
/// Using a nil handle with `->` or `*` raises `NSInvalidArgumentException`.
///
///     Ref<NSString> name = "Calendar";           // text converts by itself
///     auto names = make<NSMutableArray>();
///     names->addObject(name);
///     for (const auto& each : names) show(cast<NSString>(each));
template <class T>
class Ref {
 public:
  Ref() noexcept = default;
  Ref(std::nullptr_t) noexcept {}

  /// Shares `object`, which is how an object hands out `this`.
  template <std::derived_from<RefCounted> U>
    requires detail::KindOf<U, T>
  Ref(const U* object) noexcept : _object(const_cast<U*>(object)) {
    if (_object) _object->retain();
  }

  /// A new string from UTF-8 or UTF-16 text. Bytes that are not UTF-8 become U+FFFD; a null
  /// pointer is nil.
  template <class S>
    requires(detail::HoldsStrings<T> && detail::Text<S>)
  Ref(const S& text) : _object(detail::isNullText(text) ? nullptr : detail::newString(text)) {}

  Ref(const Ref& other) noexcept : _object(other._object) {
    if (_object) _object->retain();
  }
  Ref(Ref&& other) noexcept : _object(other.leak()) {}

  template <class U>
    requires(!std::same_as<U, T> && detail::KindOf<U, T>)
  Ref(Ref<U> other) noexcept : _object(other.leak()) {}

  Ref& operator=(Ref other) noexcept {
    std::swap(_object, other._object);
    return *this;
  }

  ~Ref() {
    if (_object) _object->release();
  }

  T* get() const noexcept {
    if constexpr (std::is_base_of_v<RefCounted, T>) {
      return static_cast<T*>(_object);
    } else {
      return dynamic_cast<T*>(_object);
    }
  }

  T* operator->() const {
    if (!_object) detail::raiseNilReceiver();
    return get();
  }
  T& operator*() const { return *operator->(); }
  explicit operator bool() const noexcept { return _object != nullptr; }

  /// A range-for over the handle keeps a temporary collection alive, and walks nil as empty.
  template <class U = T>
  auto begin() const -> decltype(std::declval<U&>().begin()) {
    return _object ? get()->begin() : decltype(get()->begin()){};
  }
  template <class U = T>
  auto end() const -> decltype(std::declval<U&>().end()) {
    return _object ? get()->end() : decltype(get()->end()){};
  }

  /// Two handles compare by identity. `equalObjects` compares by value.
  template <class U>
  bool operator==(const Ref<U>& other) const noexcept {
    return _object == other._object;
  }
  bool operator==(std::nullptr_t) const noexcept { return _object == nullptr; }

  /// True for a string of exactly this text, false for nil: `url->scheme() == "https"`.
  template <detail::Text S>
  bool operator==(const S& text) const {
    return detail::isNullText(text) ? !_object : detail::holdsText(_object, text);
  }

  /// For C interfaces that own objects through raw pointers: `leak` gives this handle's share
  /// away, and `adopt` takes such a share back.
  [[nodiscard]] RefCounted* leak() noexcept { return std::exchange(_object, nullptr); }
  static Ref adopt(RefCounted* object) noexcept {
    Ref adopted;
    adopted._object = object;
    return adopted;
  }

 private:
  template <class>
  friend class Ref;
  template <class To, class From>
  friend Ref<To> cast(const Ref<From>&) noexcept;

  RefCounted* _object = nullptr;
};

/// Makes an object that lives as long as a `Ref` holds it.
template <std::derived_from<RefCounted> T, class... Arguments>
Ref<T> make(Arguments&&... arguments) {
  return Ref<T>::adopt(new T(std::forward<Arguments>(arguments)...));
}

/// `object` as a `To` (a class or a protocol); nil when it is nil or of another kind.
template <class To, class From>
Ref<To> cast(const Ref<From>& object) noexcept {
  if (!dynamic_cast<To*>(object._object)) return nullptr;
  return Ref<To>::adopt(Ref<From>(object).leak());
}

/// True when `object` is a `Kind`, or of a class beneath it. False for nil.
template <class Kind, class From>
bool isKindOfClass(const Ref<From>& object) noexcept {
  return dynamic_cast<const Kind*>(object.get()) != nullptr;
}

}  // namespace zv

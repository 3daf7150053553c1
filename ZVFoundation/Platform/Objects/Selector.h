#pragma once

#include <any>
#include <array>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <utility>

#include "ZVFoundation/Platform/Objects/NSObject.h"

namespace zv {

/// The selector of a member function, named after it: `ZV_SELECTOR(NSObject, compare)`.
#define ZV_SELECTOR(Class, method) ::zv::Selector(#method, &Class::method)

namespace detail {

template <class T>
inline constexpr bool isRef = false;
template <class T>
inline constexpr bool isRef<Ref<T>> = true;

template <class T>
concept Number = (std::is_integral_v<T> && !std::is_same_v<T, bool>) || std::is_enum_v<T>;

/// The form in which an argument travels: every object as an `NSObject`, every 64-bit integer as
/// `NSInteger` or `NSUInteger`, all else as it is.
template <class T>
auto erase(const T& value) {
  if constexpr (std::is_convertible_v<const T&, Ref<NSObject>>) {
    return Ref<NSObject>(value);
  } else if constexpr (std::same_as<T, long long> || std::same_as<T, unsigned long long>) {
    return static_cast<std::conditional_t<std::is_signed_v<T>, NSInteger, NSUInteger>>(value);
  } else {
    return value;
  }
}

template <class T>
using Erased = decltype(detail::erase(std::declval<T>()));

template <class T>
bool fits(const std::any& value) {
  const auto* erased = std::any_cast<Erased<T>>(&value);
  if constexpr (isRef<T>) {
    return erased && (!*erased || isKindOfClass<std::remove_pointer_t<decltype(T().get())>>(*erased));
  } else {
    return erased != nullptr;
  }
}

/// The inverse of `erase`, for a value that `fits`.
template <class T>
T restore(const std::any& value) {
  auto erased = std::any_cast<Erased<T>>(value);
  if constexpr (isRef<T>) {
    return T::adopt(erased.leak());
  } else {
    return erased;
  }
}

class Method {
 public:
  explicit Method(std::string name) : _name(std::move(name)) {}
  virtual ~Method() = default;

  const std::string& name() const { return _name; }
  virtual bool takesArguments() const = 0;
  virtual bool isSameAs(const Method& other) const = 0;
  virtual bool isAnsweredBy(NSObject* target) const = 0;
  virtual bool accepts(std::span<const std::any> arguments) const = 0;
  virtual std::any call(NSObject& target, std::span<const std::any> arguments) const = 0;

 private:
  std::string _name;
};

template <class Pointer, class Class, class Result, class... Parameters>
class MemberMethod final : public Method {
 public:
  MemberMethod(std::string name, Pointer pointer) : Method(std::move(name)), _pointer(pointer) {}

  bool takesArguments() const override { return sizeof...(Parameters) > 0; }

  bool isSameAs(const Method& other) const override {
    const auto* same = dynamic_cast<const MemberMethod*>(&other);
    return same && same->_pointer == _pointer && same->name() == name();
  }

  bool isAnsweredBy(NSObject* target) const override { return dynamic_cast<Class*>(target) != nullptr; }

  bool accepts(std::span<const std::any> arguments) const override {
    [[maybe_unused]] auto next = arguments.begin();
    return arguments.size() == sizeof...(Parameters) && (fits<std::decay_t<Parameters>>(*next++) && ...);
  }

  std::any call(NSObject& target, std::span<const std::any> arguments) const override {
    return callWith(dynamic_cast<Class&>(target), arguments, std::index_sequence_for<Parameters...>());
  }

 private:
  template <std::size_t... Index>
  std::any callWith(Class& target, [[maybe_unused]] std::span<const std::any> arguments,
                    std::index_sequence<Index...>) const {
    const auto send = [&, member = _pointer] {
      return std::invoke(member, target, restore<std::decay_t<Parameters>>(arguments[Index])...);
    };
    if constexpr (std::is_void_v<Result>) {
      send();
      return Ref<NSObject>();
    } else if constexpr (Number<std::decay_t<Result>>) {
      return static_cast<NSInteger>(send());
    } else {
      return detail::erase(send());
    }
  }

  Pointer _pointer;
};

}  // namespace detail

/// A method as a value: a name and a pointer to a member function.
///
/// An object answers a selector when it is of the member's class. Sending it to any other object,
/// or with other argument types than the member takes, raises `NSInvalidArgumentException`.
///
///     auto order = ZV_SELECTOR(NSObject, compare).sendTo<int>(first, second);
class ZV_EXPORT Selector {
 public:
  /// The null selector, which no object answers.
  Selector() = default;
  Selector(std::nullptr_t) {}

  template <class Class, class Result, class... Parameters>
  Selector(std::string name, Result (Class::*member)(Parameters...))
      : _method(std::make_shared<detail::MemberMethod<decltype(member), Class, Result, Parameters...>>(
            std::move(name), member)) {}

  template <class Class, class Result, class... Parameters>
  Selector(std::string name, Result (Class::*member)(Parameters...) const)
      : _method(std::make_shared<detail::MemberMethod<decltype(member), Class, Result, Parameters...>>(
            std::move(name), member)) {}

  /// Empty for the null selector.
  std::string name() const;
  bool isAnsweredBy(const Ref<NSObject>& target) const;
  bool takesArguments() const { return _method && _method->takesArguments(); }
  explicit operator bool() const { return _method != nullptr; }
  bool operator==(const Selector& other) const;

  /// Calls the member now. An integer or enumeration result may be read as any integer type, and a
  /// member without a result gives nil; any other mismatch raises.
  template <class Result = void, class... Arguments>
  Result sendTo(const Ref<NSObject>& target, const Arguments&... arguments) const {
    const std::any result = call(target, box(arguments...));
    if constexpr (detail::Number<Result>) {
      return static_cast<Result>(read<NSInteger>(result));
    } else if constexpr (!std::is_void_v<Result>) {
      return read<Result>(result);
    }
  }

  /// Raises exactly when `sendTo` would refuse this target and these arguments.
  template <class... Arguments>
  void checkCall(const Ref<NSObject>& target, const Arguments&... arguments) const {
    check(target, box(arguments...));
  }

 private:
  template <class... Arguments>
  static std::array<std::any, sizeof...(Arguments)> box(const Arguments&... arguments) {
    return {std::any(detail::erase(arguments))...};
  }

  template <class Result>
  Result read(const std::any& result) const {
    if (!detail::fits<Result>(result)) raiseWrongResult();
    return detail::restore<Result>(result);
  }

  void check(const Ref<NSObject>& target, std::span<const std::any> arguments) const;
  std::any call(const Ref<NSObject>& target, std::span<const std::any> arguments) const;
  [[noreturn]] void raiseWrongResult() const;

  std::shared_ptr<const detail::Method> _method;
};

}  // namespace zv

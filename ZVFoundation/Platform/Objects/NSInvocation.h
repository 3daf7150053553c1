#pragma once

#include <functional>
#include <utility>

#include "ZVFoundation/Platform/Objects/Selector.h"

namespace zv {

/// A call to be made later: a selector with its target and arguments, or any callable. It keeps
/// all of them alive. A default-made invocation is nil.
class NSInvocation {
 public:
  NSInvocation() = default;

  template <class Callable>
    requires(!std::same_as<Callable, NSInvocation> && std::invocable<Callable&>)
  NSInvocation(Callable callable) : _call(std::move(callable)) {}

  /// Raises now, on the caller's thread, if the call could not be made.
  template <class... Arguments>
  NSInvocation(const Ref<NSObject>& target, const Selector& selector, const Arguments&... arguments)
      : _call([target, selector, ... kept = detail::erase(arguments)] { selector.sendTo(target, kept...); }) {
    selector.checkCall(target, arguments...);
  }

  /// Makes the call; a nil invocation does nothing.
  void invoke() const {
    if (_call) _call();
  }

  explicit operator bool() const { return static_cast<bool>(_call); }

 private:
  std::function<void()> _call;
};

}  // namespace zv

/*
 * Checks a call before making it, so that a wrong target or argument raises an exception and the
 * member is never entered. `call` and `checkCall` share `check`, and so refuse the same calls.
 */
#include "ZVFoundation/Platform/Objects/Selector.h"

#include "ZVFoundation/Platform/Objects/NSException.h"

namespace zv {

std::string Selector::name() const { return _method ? _method->name() : std::string(); }

bool Selector::isAnsweredBy(const Ref<NSObject>& target) const {
  return _method && _method->isAnsweredBy(target.get());
}

bool Selector::operator==(const Selector& other) const {
  // Each `ZV_SELECTOR` makes its own method object, so equal selectors usually differ in pointer
  // and are matched by name and member.
  return _method == other._method || (_method && other._method && _method->isSameAs(*other._method));
}

void Selector::check(const Ref<NSObject>& target, std::span<const std::any> arguments) const {
  // Also catches the null selector and a nil target, so `_method` and `*target` can be used
  // afterwards.
  if (!isAnsweredBy(target)) {
    NSException::raise(NSInvalidArgumentException, "%@ does not answer the selector \"%s\"",
                       target ? target->className() : nullptr, name());
  }
  if (!_method->accepts(arguments)) {
    NSException::raise(NSInvalidArgumentException, "The selector \"%s\" takes other arguments", name());
  }
}

std::any Selector::call(const Ref<NSObject>& target, std::span<const std::any> arguments) const {
  check(target, arguments);
  return _method->call(*target, arguments);
}

void Selector::raiseWrongResult() const {
  NSException::raise(NSInvalidArgumentException, "The selector \"%s\" gives another type of result", name());
}

}  // namespace zv

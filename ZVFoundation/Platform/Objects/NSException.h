#pragma once

#include <exception>
#include <memory>
#include <string>

#include "ZVFoundation/Platform/Objects/Format.h"

namespace zv {

class NSArray;
class NSDictionary;

inline constexpr const char* NSGenericException = "NSGenericException";
inline constexpr const char* NSRangeException = "NSRangeException";
inline constexpr const char* NSInvalidArgumentException = "NSInvalidArgumentException";
inline constexpr const char* NSInternalInconsistencyException = "NSInternalInconsistencyException";
inline constexpr const char* NSObjectInaccessibleException = "NSObjectInaccessibleException";

/// A programming error. Failures that come from outside are reported through `NSError` instead.
class ZV_EXPORT NSException : public std::exception {
 public:
  NSException(Ref<NSString> name, Ref<NSString> reason, Ref<NSDictionary> userInfo = nullptr);

  /// Raises an exception whose reason is the filled format.
  template <class... Arguments>
  [[noreturn]] static void raise(const Ref<NSString>& name, const Ref<NSString>& format,
                                 const Arguments&... arguments) {
    raiseCopyOf(NSException(name, formatString(format, formatArguments(arguments...))));
  }

  /// Throws a copy that carries the call stack. A subclass overrides this to be caught as itself.
  [[noreturn]] virtual void raise() const;

  const Ref<NSString>& name() const { return _name; }
  const Ref<NSString>& reason() const { return _reason; }
  const Ref<NSDictionary>& userInfo() const { return _userInfo; }

  /// The reason, in UTF-8.
  const char* what() const noexcept override;

  /// The return addresses as numbers, innermost first; nil until the exception has been raised.
  const Ref<NSArray>& callStackReturnAddresses() const { return _callStack; }

 protected:
  /// Records the calling thread's stack, unless one has been recorded.
  void recordCallStack();

  template <class Exception>
  [[noreturn]] static void raiseCopyOf(Exception exception) {
    static_cast<NSException&>(exception).recordCallStack();
    throw std::move(exception);
  }

 private:
  Ref<NSString> _name;
  Ref<NSString> _reason;
  Ref<NSDictionary> _userInfo;
  Ref<NSArray> _callStack;
  std::shared_ptr<const std::string> _what;
};

/// Raises `NSInternalInconsistencyException` with the filled format unless `condition` holds.
template <class Condition, class... Arguments>
void NSAssert(const Condition& condition, const char* format, const Arguments&... arguments) {
  if (!condition) NSException::raise(NSInternalInconsistencyException, format, arguments...);
}

/// The check of an argument; `text` spells the condition: `NSParameterAssert(url, "url")`.
template <class Condition>
void NSParameterAssert(const Condition& condition, const char* text) {
  NSAssert(condition, "Invalid parameter not satisfying: %s", text);
}

/// Raises `NSRangeException` unless `range` lies inside a sequence of `count` elements.
inline void checkRange(NSRange range, NSUInteger count) {
  if (range.fitsWithin(count)) return;
  NSException::raise(NSRangeException, "Range {%lu, %lu} is out of bounds; the length is %lu", range.location,
                     range.length, count);
}

inline void checkIndex(NSUInteger index, NSUInteger count) { checkRange({index, 1}, count); }

/// Raises `NSInvalidArgumentException` when `object`, the argument called `name`, is nil.
template <class T>
void checkNotNil(const Ref<T>& object, const char* name) {
  if (!object) NSException::raise(NSInvalidArgumentException, "The %s must not be nil", name);
}

}  // namespace zv

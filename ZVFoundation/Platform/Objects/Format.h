#pragma once

#include <array>
#include <exception>
#include <span>
#include <variant>

#include "ZVFoundation/Platform/Objects/NSObject.h"

namespace zv {

/// One argument of a format. It knows its own type, so a format can never misread it.
class FormatArgument {
 public:
  using Value = std::variant<Ref<NSObject>, NSInteger, NSUInteger, double, const void*>;

  template <class T>
  FormatArgument(const T& value) : _value(box(value)) {}

  const Value& value() const { return _value; }

 private:
  template <class T>
  static Value box(const T& value) {
    if constexpr (std::is_convertible_v<const T&, Ref<NSObject>>) {
      return Ref<NSObject>(value);
    } else if constexpr (std::is_base_of_v<std::exception, T>) {
      return Ref<NSObject>(value.what());
    } else if constexpr (std::is_enum_v<T>) {
      return box(static_cast<std::underlying_type_t<T>>(value));
    } else if constexpr (std::is_floating_point_v<T>) {
      return static_cast<double>(value);
    } else if constexpr (std::is_signed_v<T>) {
      return static_cast<NSInteger>(value);
    } else if constexpr (std::is_unsigned_v<T>) {
      return static_cast<NSUInteger>(value);
    } else {
      return static_cast<const void*>(value);
    }
  }

  Value _value;
};

using FormatArguments = std::span<const FormatArgument>;

template <class... Arguments>
std::array<FormatArgument, sizeof...(Arguments)> formatArguments(const Arguments&... arguments) {
  return {FormatArgument(arguments)...};
}

/// Fills a format in the manner of `printf`, whatever the locale.
///
/// `%@` and `%s` take an object (its description; "(null)" for nil), text or an exception. `%C` and
/// `%c` take a UTF-16 unit. An integer is written whole whatever its length modifier, except that
/// `h` cuts it to 16 bits and a negative one under a plain `%u` or `%x` to 32. A missing argument,
/// or one of the wrong type, raises `NSInvalidArgumentException`.
ZV_EXPORT Ref<NSString> formatString(const Ref<NSString>& format, FormatArguments arguments);

}  // namespace zv

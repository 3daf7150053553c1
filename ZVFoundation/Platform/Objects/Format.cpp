#include "ZVFoundation/Platform/Objects/Format.h"

#include <glib.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>
#include <string>

#include "ZVFoundation/Platform/Objects/NSException.h"
#include "ZVFoundation/Platform/Values/NSString.h"

namespace zv {
namespace {

/// One "%" conversion, such as "%02lld".
struct Conversion {
  std::string flags;   ///< Flags, width and precision: "02".
  std::string length;  ///< "ll"
  char kind = '?';     ///< 'd'
};

[[noreturn]] void raiseMismatch(const Conversion& conversion) {
  NSException::raise(NSInvalidArgumentException, "No fitting argument for the format conversion '%c'",
                     conversion.kind);
}

std::string takeWhile(std::u16string_view& text, std::u16string_view members) {
  const std::u16string_view run = text.substr(0, text.find_first_not_of(members));
  text.remove_prefix(run.size());
  return {run.begin(), run.end()};
}

Conversion takeConversion(std::u16string_view& text) {
  Conversion conversion;
  conversion.flags = takeWhile(text, u"-+ #0123456789.");
  conversion.length = takeWhile(text, u"hlqzt");
  if (!text.empty() && text.front() < 0x80) {
    conversion.kind = static_cast<char>(text.front());
    text.remove_prefix(1);
  }
  return conversion;
}

template <class T>
const T& argumentAs(const FormatArgument& argument, const Conversion& conversion) {
  const T* value = std::get_if<T>(&argument.value());
  if (!value) raiseMismatch(conversion);
  return *value;
}

/// Room on the stack for a conversion: the largest double has 309 digits before the point, and only
/// a long width or precision needs more.
constexpr int kRoom = 512;

template <class T>
void appendPrinted(std::u16string& result, const std::string& format, T value) {
  std::array<char, kRoom> buffer;
  const int length = std::snprintf(buffer.data(), buffer.size(), format.c_str(), value);
  if (length < 0) return;
  if (length < kRoom) {
    result.append(buffer.data(), buffer.data() + length);
    return;
  }
  std::string text(static_cast<std::size_t>(length), '\0');
  std::snprintf(text.data(), text.size() + 1, format.c_str(), value);
  result.append(text.begin(), text.end());
}

NSUInteger integerBits(const FormatArgument& argument, const Conversion& conversion) {
  if (const auto* value = std::get_if<NSInteger>(&argument.value())) return static_cast<NSUInteger>(*value);
  return argumentAs<NSUInteger>(argument, conversion);
}

void appendInteger(std::u16string& result, const FormatArgument& argument, const Conversion& conversion) {
  const NSUInteger bits = integerBits(argument, conversion);
  const bool isShort = conversion.length == "h";
  const std::string format = "%" + conversion.flags + "l" + conversion.kind;
  if (conversion.kind == 'd' || conversion.kind == 'i') {
    appendPrinted(result, format, isShort ? static_cast<std::int16_t>(bits) : static_cast<NSInteger>(bits));
  } else if (isShort) {
    appendPrinted(result, format, bits & UINT16_MAX);
  } else {
    const bool isNegative =
        std::holds_alternative<NSInteger>(argument.value()) && static_cast<NSInteger>(bits) < 0;
    appendPrinted(result, format, isNegative && conversion.length.empty() ? bits & UINT32_MAX : bits);
  }
}

/// Written whole, however long a width or precision makes it.
void appendReal(std::u16string& result, double value, const Conversion& conversion) {
  const std::string format = "%" + conversion.flags + conversion.kind;
  std::array<char, kRoom> buffer;
  const std::string_view text = g_ascii_formatd(buffer.data(), kRoom, format.c_str(), value);
  // Only a text that fills the room may have been cut short.
  if (text.size() + 1 < kRoom) {
    result.append(text.begin(), text.end());
    return;
  }
  // The room that printf needs in the current locale is enough: its decimal point is never shorter
  // than the point that GLib writes in its place.
  const int length = std::snprintf(nullptr, 0, format.c_str(), value);
  // Neither printf nor GLib can count further, with the end of the text.
  if (length < 0 || length == INT_MAX) return;
  std::string whole(static_cast<std::size_t>(length) + 1, '\0');
  const std::string_view wholeText = g_ascii_formatd(whole.data(), length + 1, format.c_str(), value);
  result.append(wholeText.begin(), wholeText.end());
}

void appendArgument(std::u16string& result, const FormatArgument& argument, const Conversion& conversion) {
  const auto isOneOf = [&](std::string_view kinds) {
    return kinds.find(conversion.kind) != std::string_view::npos;
  };
  if (isOneOf("@s")) {
    const auto& object = argumentAs<Ref<NSObject>>(argument, conversion);
    const Ref<NSString> text = object ? object->description() : nullptr;
    result += text ? text->characters() : u"(null)";
  } else if (isOneOf("Cc")) {
    result += static_cast<unichar>(integerBits(argument, conversion));
  } else if (isOneOf("diuoxX")) {
    appendInteger(result, argument, conversion);
  } else if (isOneOf("efg")) {
    appendReal(result, argumentAs<double>(argument, conversion), conversion);
  } else if (isOneOf("p")) {
    appendPrinted(result, "0x%lx",
                  reinterpret_cast<std::uintptr_t>(argumentAs<const void*>(argument, conversion)));
  } else {
    raiseMismatch(conversion);
  }
}

}  // namespace

Ref<NSString> formatString(const Ref<NSString>& format, FormatArguments arguments) {
  std::u16string result;
  std::u16string_view rest = format->characters();
  for (std::size_t percent = 0; (percent = rest.find(u'%')) != std::u16string_view::npos;) {
    result += rest.substr(0, percent);
    rest.remove_prefix(percent + 1);
    const Conversion conversion = takeConversion(rest);
    if (conversion.kind == '%') {
      result += u'%';
      continue;
    }
    if (arguments.empty()) raiseMismatch(conversion);
    appendArgument(result, arguments.front(), conversion);
    arguments = arguments.subspan(1);
  }
  result += rest;
  return make<NSString>(std::move(result));
}

}  // namespace zv

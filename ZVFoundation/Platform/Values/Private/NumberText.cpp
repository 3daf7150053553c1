#include "ZVFoundation/Platform/Values/Private/NumberText.h"

#include <glib.h>

#include <algorithm>
#include <climits>
#include <string>

namespace zv {
namespace {

std::size_t afterSign(std::u16string_view text, std::size_t index) {
  return index < text.size() && (text[index] == u'+' || text[index] == u'-') ? index + 1 : index;
}

std::size_t afterDigits(std::u16string_view text, std::size_t index) {
  while (index < text.size() && text[index] >= u'0' && text[index] <= u'9') ++index;
  return index;
}

}  // namespace

LeadingNumber<NSInteger> readInteger(std::u16string_view text) {
  const std::size_t first = afterSign(text, 0);
  const std::size_t end = afterDigits(text, first);
  if (end == first) return {};

  const bool isNegative = text.front() == u'-';
  NSInteger value = 0;
  for (const char16_t unit : text.substr(first, end - first)) {
    const int digit = isNegative ? u'0' - unit : unit - u'0';
    if (__builtin_mul_overflow(value, 10, &value) || __builtin_add_overflow(value, digit, &value)) {
      return {isNegative ? INT64_MIN : INT64_MAX, end};
    }
  }
  return {value, end};
}

LeadingNumber<int> readInt(std::u16string_view text) {
  const auto [value, length] = readInteger(text);
  return {static_cast<int>(std::clamp<NSInteger>(value, INT_MIN, INT_MAX)), length};
}

LeadingNumber<double> readDouble(std::u16string_view text) {
  const std::size_t first = afterSign(text, 0);
  std::size_t end = afterDigits(text, first);
  const bool hasPoint = end < text.size() && text[end] == u'.';
  if (hasPoint) end = afterDigits(text, end + 1);
  if (end - first == (hasPoint ? 1U : 0U)) return {};

  if (end < text.size() && (text[end] == u'e' || text[end] == u'E')) {
    const std::size_t exponent = afterSign(text, end + 1);
    if (const std::size_t after = afterDigits(text, exponent); after > exponent) end = after;
  }
  const std::u16string_view number = text.substr(0, end);
  return {g_ascii_strtod(std::string(number.begin(), number.end()).c_str(), nullptr), end};
}

}  // namespace zv

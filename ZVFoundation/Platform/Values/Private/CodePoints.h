#pragma once

#include <unicode/utf16.h>

#include <string_view>

namespace zv {

/// The surrogate pair, or else the one unit, with which `text` begins.
inline std::u16string_view firstCodePoint(std::u16string_view text) {
  const bool isPair = text.size() > 1 && U16_IS_LEAD(text[0]) && U16_IS_TRAIL(text[1]);
  return text.substr(0, isPair ? 2 : 1);
}

}  // namespace zv

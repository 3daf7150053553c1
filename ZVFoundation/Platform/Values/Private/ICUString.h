#pragma once

#include <unicode/unistr.h>

#include <string_view>

namespace zv {

/// A copy of `units` for ICU to work on.
inline icu::UnicodeString toICU(std::u16string_view units) {
  return {units.data(), static_cast<int32_t>(units.size())};
}

/// Valid until `text` changes or goes. It converts to a `Ref<NSString>` by itself.
inline std::u16string_view unitsOf(const icu::UnicodeString& text) {
  return {text.getBuffer(), static_cast<std::size_t>(text.length())};
}

}  // namespace zv

#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "ZVFoundation/Platform/Objects/Ref.h"
#include "ZVFoundation/Platform/Values/TextEncoding.h"

namespace zv {

/// Escapes each character that may not stand in a URL ("%" and "#" among them) and each one of
/// `alsoEscaped`, but none of `leftUnescaped`; either may be nil. Each byte of the encoded
/// character becomes "%" and two upper-case digits. Nil when the encoding cannot hold the text.
Ref<NSString> CFURLCreateStringByAddingPercentEscapes(const Ref<NSString>& text,
                                                      const Ref<NSString>& leftUnescaped,
                                                      const Ref<NSString>& alsoEscaped,
                                                      NSStringEncoding encoding);

/// Escapes `bytes` for the path of a URL. Slashes stay.
std::string escapePathBytes(std::string_view bytes);

/// The bytes that `escaped` spells; nothing when a "%" lacks its two digits.
std::optional<std::string> unescapeBytes(std::string_view escaped);

/// `text` with each run of escapes decoded; nothing when a run is not valid in the encoding.
std::optional<std::u16string> replacePercentEscapes(std::u16string_view text, NSStringEncoding encoding);

}  // namespace zv

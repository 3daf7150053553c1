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

/// Escapes `text` for a file name of its own: no two texts give the same. Text that file-name bytes
/// decode to is escaped as `escapePathBytes` escapes those bytes, as it always was. In any other
/// text (a lone surrogate that stands for no byte, or escaped bytes that decode to other text) each
/// lone surrogate becomes "%u" and four upper-case digits, which escaped bytes never hold, and the
/// rest is escaped as its UTF-8. Slashes stay.
std::string escapeFileNameText(std::u16string_view text);

/// The bytes that `escaped` spells; nothing when a "%" lacks its two digits.
std::optional<std::string> unescapeBytes(std::string_view escaped);

/// `text` with each run of escapes decoded; nothing when a run is not valid in the encoding.
std::optional<std::u16string> replacePercentEscapes(std::u16string_view text, NSStringEncoding encoding);

}  // namespace zv

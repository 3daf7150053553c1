#pragma once

#include <optional>
#include <string>

#include "ZVFoundation/Platform/Values/NSString.h"

namespace zv {

/// `text` for a C function that takes a name and reads it up to its NUL: its UTF-8, or nothing when
/// such a name cannot hold it exactly. A NUL would cut the name short and a stand-in for a lone
/// surrogate would change it, and either may name something else.
inline std::optional<std::string> exactCString(const NSString& text) {
  if (text.characters().find(u'\0') != std::u16string_view::npos) return std::nullopt;
  return text.cStringUsingEncoding(NSUTF8StringEncoding);
}

}  // namespace zv

#pragma once

#include <string_view>

namespace zv {

/// Throws `PropertyListFailure` unless libplist can safely be given these bytes. That library
/// recurses without a bound, and copies a shared object once for every reference to it; so the
/// list must lie within its bytes, nest no deeper than any other, and unfold to a sane size.
void checkBinaryPropertyList(std::string_view bytes);

}  // namespace zv

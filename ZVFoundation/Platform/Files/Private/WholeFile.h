#pragma once

#include <string_view>

#include "ZVFoundation/Platform/Values/NSString.h"

namespace zv {

/// Both give false, and leave the reason in `errno`, when the file cannot be written.
bool writeWholeFile(const Ref<NSString>& path, std::string_view bytes);

/// Writes a temporary file beside `path`, syncs it and renames it. A file that is replaced passes
/// its permissions on.
bool replaceFileAtomically(const Ref<NSString>& path, std::string_view bytes);

}  // namespace zv

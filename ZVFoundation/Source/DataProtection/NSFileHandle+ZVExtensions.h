#pragma once

#include "ZVFoundation/Platform/Files/NSFileHandle.h"

namespace zv {

/// True at or past the end of the file, and the handle is then left at the end; otherwise it stays
/// where it was. Raises `NSFileHandleOperationException` for a file that cannot seek.
ZV_EXPORT bool isAtEnd(const Ref<NSFileHandle>& self);

}  // namespace zv

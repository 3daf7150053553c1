#pragma once

#include <array>

#include "ZVFoundation/Platform/Values/NSString.h"

namespace zv {

using CFUUID = std::array<unsigned char, 16>;

/// A new random UUID.
ZV_EXPORT CFUUID CFUUIDCreate();

/// The usual text form, in upper case.
ZV_EXPORT Ref<NSString> CFUUIDCreateString(const CFUUID& uuid);

}  // namespace zv

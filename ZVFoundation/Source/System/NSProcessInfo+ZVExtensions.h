#pragma once

#include "ZVFoundation/Platform/Machine/NSProcessInfo.h"

namespace zv {

/// True on mains power, and for a computer without a battery. False when that cannot be told.
ZV_EXPORT bool systemUsingACAdapter(const NSProcessInfo& self);

}  // namespace zv

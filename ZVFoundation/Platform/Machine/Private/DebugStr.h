#pragma once

#include "ZVFoundation/Platform/Objects/NSLog.h"

namespace zv {

/// Hands a message to whoever is debugging the process. Here it goes to the system log.
inline void DebugStr(const char* message) { NSLog("%s", message); }

}  // namespace zv

#pragma once

#include "ZVFoundation/Platform/Values/NSArray.h"
#include "ZVFoundation/Platform/Values/NSString.h"

namespace zv {

/// One line for each return address, with its symbol where one is exported; nil when the exception
/// has no call stack, or the symbols cannot be had.
ZV_EXPORT Ref<NSArray> callStackSymbolsLeopardSafe(const NSException& self);

/// The same lines, joined by line feeds.
ZV_EXPORT Ref<NSString> stackTrace(const NSException& self);

}  // namespace zv

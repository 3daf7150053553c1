#pragma once

#include "ZVFoundation/Platform/Values/NSData.h"
#include "ZVFoundation/Platform/Values/NSDictionary.h"

namespace zv {

/// Reads a strings table: UTF-8 entries of the form `"key" = "text";` with C's comments and the
/// escapes \n, \t, \r, \" and \\. Reading ends at the first thing that is neither; nil is empty.
Ref<NSDictionary> readStringsTable(const Ref<NSData>& data);

}  // namespace zv

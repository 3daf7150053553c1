#pragma once

#include <functional>

#include "ZVFoundation/Platform/Values/NSString.h"

namespace zv {

/// One item that a walk has come to.
struct WalkedItem {
  /// True for what exists and is no folder, once links are followed.
  bool isFile = false;
  /// The length of the item itself in bytes, also when it is a link.
  NSUInteger size = 0;
};

/// Shows `visit` everything below a folder, in no defined order, until it answers false. Links below
/// the folder are never entered, and what cannot be read is passed over.
void walkDirectory(const Ref<NSString>& path, const std::function<bool(const WalkedItem&)>& visit);

}  // namespace zv

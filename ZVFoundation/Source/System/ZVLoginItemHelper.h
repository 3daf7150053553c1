#pragma once

#include "ZVFoundation/Platform/Values/NSString.h"

namespace zv {

/// The applications that open when the user logs in. Every failure, and a nil argument, gives false.
///
/// An item's name is the last component of its path, and "Planner" also names "Planner.app". An item
/// whose file has gone has no name. The system version at the first call decides whether the list of
/// "Platform/Files/Private/LoginItems.h" is used, or scripts are sent to the `ScriptRunner`.
class ZV_EXPORT ZVLoginItemHelper {
 public:
  ZVLoginItemHelper() = delete;

  /// Makes the file at `path` the last item.
  static bool addLoginItem(const Ref<NSString>& path, bool hide);
  static bool isNameInLoginItem(const Ref<NSString>& name);
  /// Removes only the first item of that name.
  static bool removeLoginItem(const Ref<NSString>& name);
};

}  // namespace zv

#pragma once

#include "ZVFoundation/Platform/Values/NSString.h"

namespace zv {

/// The applications that open when the user logs in: the XDG autostart entries of the user and of the
/// system, whichever program wrote them. Every failure, and a nil argument, gives false.
///
/// An item's name is the last component of its path, and "Planner" also names "Planner.app". An item
/// whose file has gone has no name. If the `SystemVersion` at the first call is an older one, scripts
/// are sent to the `ScriptRunner` instead.
class ZV_EXPORT ZVLoginItemHelper {
 public:
  ZVLoginItemHelper() = delete;

  /// Makes the file at `path` the last item, in place of an earlier one for it. A program is run, a
  /// bundle runs its "CFBundleExecutable", and anything else is handed to `xdg-open`. No desktop can
  /// start a program hidden, so `hide` is only recorded.
  static bool addLoginItem(const Ref<NSString>& path, bool hide);
  static bool isNameInLoginItem(const Ref<NSString>& name);
  /// Removes only the first item of that name. One of the system is switched off for this user alone.
  static bool removeLoginItem(const Ref<NSString>& name);
};

}  // namespace zv

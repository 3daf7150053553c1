#pragma once

#include <vector>

#include "ZVFoundation/Platform/Values/NSURL.h"

namespace zv {

/// \file
/// What opens when the user logs in: the XDG autostart entries of the user and of the system,
/// whichever program wrote them. Any thread may call these; each entry is replaced atomically.

struct LSSharedFileListItem {
  /// The name of the entry's file. An entry of the user hides the system's entry of the same name.
  Ref<NSString> fileName;
  /// What the entry opens; nil when that cannot be told.
  Ref<NSString> path;
  /// Counts up with each item that is inserted; 0 for the entries of other programs.
  NSInteger position = 0;
};

/// The entries that are switched on, in the order of the list.
std::vector<LSSharedFileListItem> LSSharedFileListCopySnapshot();

/// Makes the file the last item, in place of an earlier insertion of it. A program is run, a bundle
/// runs its "CFBundleExecutable", and anything else is handed to `xdg-open`. No desktop can start a
/// program hidden, so `isHidden` is only recorded, under the key "X-ZVFoundation-Hide".
/// False when there is no such file, or the entry cannot be written.
bool LSSharedFileListInsertItemURL(const Ref<NSURL>& url, bool isHidden);

/// Nil when what the item opens is not there.
Ref<NSURL> LSSharedFileListItemResolve(const LSSharedFileListItem& item);

/// An entry of the system is switched off for this user alone.
bool LSSharedFileListItemRemove(const LSSharedFileListItem& item);

}  // namespace zv

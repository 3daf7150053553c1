#pragma once

#include <initializer_list>

#include "ZVFoundation/Platform/Files/FileDescriptor.h"

namespace zv {

/// Whether `openOwnFolder` makes the folders that are missing.
enum class MissingFolders { make, fail };

/// Opens the folders `names`, each inside the one before, within `base`. Each of them is a folder of
/// the library's own, and is taken only when it is the user's, no link, and closed to everyone else
/// (mode 0700, which is set when the folder is the user's). Were it otherwise, another user who may
/// write in `base` could plant a folder of theirs on the way, or swap one later, and read or change
/// what is kept there. `base` and the folders that lead to it are taken as given. Invalid otherwise,
/// with the reason in `errno`: `ENOENT` when a folder is missing and `missing` is `fail`.
FileDescriptor openOwnFolder(const Ref<NSString>& base, std::initializer_list<const char*> names,
                             MissingFolders missing = MissingFolders::make);

/// Opens the folder `name` inside the open folder `parent`, or the current one for `AT_FDCWD`, under
/// the same rule.
FileDescriptor openOwnFolderAt(int parent, const char* name, MissingFolders missing);

}  // namespace zv

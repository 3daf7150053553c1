#pragma once

#include <sys/stat.h>

#include "ZVFoundation/Platform/Files/FileDescriptor.h"

namespace zv {

/// \file
/// A descriptor that the library keeps from one call to the next is the library's only while its
/// number still stands for what the library opened: a host may close every descriptor behind its
/// back, as a daemon does when it starts, and open one of its own that gets the same number. Such a
/// descriptor is checked before each use, and one that fails is forgotten, never closed, so that
/// the library neither reads nor writes the host's file, nor closes it.

/// Whether `descriptor` still stands for the file that `opened` describes, by its device and inode.
/// When it does not, or cannot be examined, its number is given up without being closed, and
/// `descriptor` is left invalid.
bool keepIfStillTheFile(FileDescriptor& descriptor, const struct stat& opened);

}  // namespace zv

#pragma once

#include "ZVFoundation/Platform/Values/NSString.h"

namespace zv {

ZV_EXPORT Ref<NSString> NSHomeDirectory();
/// Nil for an unknown user, and for a name that holds a NUL or a lone surrogate.
ZV_EXPORT Ref<NSString> NSHomeDirectoryForUser(const Ref<NSString>& user);

/// The XDG base folders. They need not exist yet.
ZV_EXPORT Ref<NSString> userConfigDirectory();
ZV_EXPORT Ref<NSString> userDataDirectory();
ZV_EXPORT Ref<NSString> userCacheDirectory();

/// The user's own temporary folder, on disk under the cache folder; made when it is missing. Nil
/// when it cannot be had as a private folder: it and the library's folder that holds it each the
/// user's own and closed to everyone else, and it no link. The library's folder may be a link that
/// the user made, to such a folder. The cache folder itself is taken as given.
ZV_EXPORT Ref<NSString> NSTemporaryDirectory();

/// Makes the folder, and those that lead to it, when it is missing. True only if it is then the
/// user's own, no link, and closed to everyone else (mode 0700).
ZV_EXPORT bool ensurePrivateDirectory(const Ref<NSString>& path);

}  // namespace zv

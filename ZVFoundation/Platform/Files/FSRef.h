#pragma once

#include <sys/types.h>

#include <optional>

#include "ZVFoundation/Platform/Values/NSURL.h"

namespace zv {

/// A reference to an existing file or folder. It stops resolving once that item has left its place.
struct FSRef {
  Ref<NSString> path;
  dev_t device = 0;
  ino_t inode = 0;
};

/// Folder domains: the user's own folders, this computer's, and the system's.
inline constexpr std::int16_t kUserDomain = -32763;
inline constexpr std::int16_t kLocalDomain = -32765;
inline constexpr std::int16_t kSystemDomain = -32766;

/// Folder types. Only the temporary-items folder exists outside the user's domain.
inline constexpr OSType kTemporaryFolderType = fourCharCode("temp");
inline constexpr OSType kPreferencesFolderType = fourCharCode("pref");
inline constexpr OSType kApplicationSupportFolderType = fourCharCode("asup");
inline constexpr OSType kCachedDataFolderType = fourCharCode("cach");
inline constexpr OSType kDesktopFolderType = fourCharCode("desk");
inline constexpr OSType kDocumentsFolderType = fourCharCode("docs");

inline constexpr OSStatus noErr = 0;
/// There is no such folder.
inline constexpr OSStatus fnfErr = -43;
/// The folder cannot be made, or is not safe to use.
inline constexpr OSStatus permErr = -54;

/// Nothing when no item is at the path.
ZV_EXPORT std::optional<FSRef> FSPathMakeRef(const Ref<NSString>& path);

/// Nil when the reference does not resolve.
ZV_EXPORT Ref<NSURL> CFURLCreateFromFSRef(const FSRef& reference);

/// Finds a system folder, and makes it when it is missing.
ZV_EXPORT OSStatus FSFindFolder(std::int16_t domain, OSType type, FSRef& found);

/// Follows an alias file, a desktop entry of `Type=Link` with a `file:` URL, to the end of its
/// chain. Nothing when the item is no alias, or the chain is broken or loops.
ZV_EXPORT std::optional<FSRef> FSResolveAliasFile(const FSRef& alias);

}  // namespace zv

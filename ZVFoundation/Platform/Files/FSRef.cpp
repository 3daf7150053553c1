/*
 * Finds folders and follows alias files, giving out references that pair a resolved path with the
 * device and inode found there. FSFindFolder picks a path by domain and type, makes the folder and
 * then refers to it through FSPathMakeRef. FSResolveAliasFile ends in the same function.
 * CFURLCreateFromFSRef goes the other way and checks the identity again before it trusts the path.
 */
#include "ZVFoundation/Platform/Files/FSRef.h"

#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ZVFoundation/Platform/Files/NSFileManager.h"
#include "ZVFoundation/Platform/Files/Private/DesktopEntry.h"
#include "ZVFoundation/Platform/Files/UserFolders.h"
#include "ZVFoundation/Platform/Machine/NSProcessInfo.h"

namespace zv {
namespace {

/// A longer chain of aliases is taken for a loop.
constexpr int kMaxAliasChain = 40;
/// A larger file is no alias, and is not read.
constexpr off_t kMaxAliasSize = off_t{64} * 1024;

// Follows symbolic links, so the status is that of the target. A null path and a dangling link
// both give nothing.
std::optional<struct stat> statusOf(const Ref<NSString>& path) {
  struct stat status{};
  if (!path || stat(path->fileSystemRepresentation().c_str(), &status) != 0) return std::nullopt;
  return status;
}

Ref<NSString> specialFolder(GUserDirectory kind, const char* usualName) {
  // GLib returns null when the user's configuration does not name this folder; the usual name
  // under the home folder then stands in.
  const char* path = g_get_user_special_dir(kind);
  return path ? NSString::stringWithFileSystemBytes(path)
              : NSHomeDirectory()->stringByAppendingPathComponent(usualName);
}

Ref<NSString> userFolder(OSType type) {
  switch (type) {
    case kPreferencesFolderType:
      return userConfigDirectory();
    case kApplicationSupportFolderType:
      return userDataDirectory();
    case kCachedDataFolderType:
      return userCacheDirectory();
    case kDesktopFolderType:
      return specialFolder(G_USER_DIRECTORY_DESKTOP, "Desktop");
    case kDocumentsFolderType:
      return specialFolder(G_USER_DIRECTORY_DOCUMENTS, "Documents");
    default:
      return nullptr;
  }
}

/// Outside the user's domain, this is a private folder inside one that all users share.
Ref<NSString> temporaryFolder(std::int16_t domain) {
  if (domain == kUserDomain) return NSTemporaryDirectory();
  if (domain != kLocalDomain && domain != kSystemDomain) return nullptr;
  Ref<NSString> shared = NSProcessInfo::processInfo().environmentVariable("TMPDIR");
  // The system domain ignores TMPDIR and takes /tmp. The local domain falls back to /var/tmp only
  // when TMPDIR is unset.
  if (domain == kSystemDomain || !shared) shared = domain == kSystemDomain ? "/tmp" : "/var/tmp";
  // The user id keeps users apart in the shared folder: user 1000 gets /tmp/TemporaryItems-1000 in
  // the system domain.
  return shared->stringByAppendingPathComponent(NSString::stringWithFormat("TemporaryItems-%u", geteuid()));
}

/// The path to which the item points, when it is an alias file.
Ref<NSString> aliasDestination(const Ref<NSString>& path) {
  const auto status = statusOf(path);
  // Checked before the file is opened, so that a pipe, a device or a huge file is never read as a
  // desktop entry.
  if (!status || !S_ISREG(status->st_mode) || status->st_size == 0 || status->st_size > kMaxAliasSize) {
    return nullptr;
  }
  const DesktopEntry entry(path);
  const bool isLink = entry.get(G_KEY_FILE_DESKTOP_KEY_TYPE) == G_KEY_FILE_DESKTOP_TYPE_LINK;
  return isLink ? entry.pathForKey(G_KEY_FILE_DESKTOP_KEY_URL) : nullptr;
}

}  // namespace

std::optional<FSRef> FSPathMakeRef(const Ref<NSString>& path) {
  const auto status = statusOf(path);
  if (!status) return std::nullopt;
  // Made absolute first, so that a name that begins with "~" is not taken for a home folder.
  return FSRef{NSURL::fileURLWithPath(path)->path()->stringByResolvingSymlinksInPath(), status->st_dev,
               status->st_ino};
}

Ref<NSURL> CFURLCreateFromFSRef(const FSRef& reference) {
  const auto status = statusOf(reference.path);
  // Both numbers are compared, because an inode number is unique only within its device.
  if (!status || status->st_dev != reference.device || status->st_ino != reference.inode) return nullptr;
  return NSURL::fileURLWithPath(reference.path, S_ISDIR(status->st_mode));
}

OSStatus FSFindFolder(std::int16_t domain, OSType type, FSRef& found) {
  const bool isTemporary = type == kTemporaryFolderType;
  if (!isTemporary && domain != kUserDomain) return fnfErr;
  const Ref<NSString> path = isTemporary ? temporaryFolder(domain) : userFolder(type);
  if (!path) return fnfErr;

  const bool isReady = isTemporary ? ensurePrivateDirectory(path)
                                   : NSFileManager::defaultManager().createDirectoryAtPath(path, true);
  const std::optional<FSRef> reference = isReady ? FSPathMakeRef(path) : std::nullopt;
  if (!reference) return permErr;
  found = *reference;
  return noErr;
}

std::optional<FSRef> FSResolveAliasFile(const FSRef& alias) {
  Ref<NSString> current = aliasDestination(alias.path);
  // With A to B to file F, `current` starts as B, becomes F, and F is returned as it leads nowhere
  // further. Forty aliases in a row still resolve; a forty-first, or a loop, gives nothing.
  for (int step = 0; current && step < kMaxAliasChain; ++step) {
    Ref<NSString> next = aliasDestination(current);
    if (!next) return FSPathMakeRef(current);
    current = std::move(next);
  }
  return std::nullopt;
}

}  // namespace zv

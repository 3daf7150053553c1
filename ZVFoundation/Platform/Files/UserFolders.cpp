/*
 * Answers where a user's folders are, from GLib and the password database. The home and XDG
 * functions only report a path, while the temporary folder and `ensurePrivateDirectory` end by
 * opening the folder through the own-folder helpers, so a path or true comes back only after that
 * open succeeded.
 */
#include "ZVFoundation/Platform/Files/UserFolders.h"

#include <fcntl.h>
#include <glib.h>
#include <pwd.h>
#include <sys/stat.h>

#include <vector>

#include "ZVFoundation/Platform/Files/Private/OwnFolders.h"
#include "ZVFoundation/Platform/Values/Private/CText.h"

namespace zv {

Ref<NSString> NSHomeDirectory() { return NSString::stringWithFileSystemBytes(g_get_home_dir()); }

Ref<NSString> NSHomeDirectoryForUser(const Ref<NSString>& user) {
  const std::optional<std::string> name = exactCString(*user);
  if (!name) return nullptr;
  constexpr std::size_t kRoomForEntry = 16384;
  std::vector<char> buffer(kRoomForEntry);
  passwd entry{};
  passwd* found = nullptr;
  // The outcome is read from `found` alone: an unknown user, a failed lookup and an entry too long
  // for `buffer` all leave it null.
  getpwnam_r(name->c_str(), &entry, buffer.data(), buffer.size(), &found);
  return found ? NSString::stringWithFileSystemBytes(found->pw_dir) : nullptr;
}

Ref<NSString> userConfigDirectory() { return NSString::stringWithFileSystemBytes(g_get_user_config_dir()); }

Ref<NSString> userDataDirectory() { return NSString::stringWithFileSystemBytes(g_get_user_data_dir()); }

Ref<NSString> userCacheDirectory() { return NSString::stringWithFileSystemBytes(g_get_user_cache_dir()); }

Ref<NSString> NSTemporaryDirectory() {
  const Ref<NSString> cache = userCacheDirectory();
  const FileDescriptor own = openOwnFolder(cache, {"ZVFoundation"});
  if (!own || !openOwnFolderAt(own.get(), "TemporaryItems", MissingFolders::make, OwnLinks::refuse)) {
    return nullptr;
  }
  return cache->stringByAppendingPathComponent("ZVFoundation/TemporaryItems");
}

bool ensurePrivateDirectory(const Ref<NSString>& path) {
  const std::string name = path->fileSystemRepresentation();
  // The result is ignored because the open below decides. The mode applies only to folders made
  // here; one that already exists keeps its own.
  g_mkdir_with_parents(name.c_str(), S_IRWXU);
  return static_cast<bool>(openOwnFolderAt(AT_FDCWD, name.c_str(), MissingFolders::fail, OwnLinks::refuse));
}

}  // namespace zv

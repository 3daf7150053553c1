#include "ZVFoundation/Platform/Files/UserFolders.h"

#include <fcntl.h>
#include <glib.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "ZVFoundation/Platform/Files/FileDescriptor.h"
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
  getpwnam_r(name->c_str(), &entry, buffer.data(), buffer.size(), &found);
  return found ? NSString::stringWithFileSystemBytes(found->pw_dir) : nullptr;
}

Ref<NSString> userConfigDirectory() { return NSString::stringWithFileSystemBytes(g_get_user_config_dir()); }

Ref<NSString> userDataDirectory() { return NSString::stringWithFileSystemBytes(g_get_user_data_dir()); }

Ref<NSString> userCacheDirectory() { return NSString::stringWithFileSystemBytes(g_get_user_cache_dir()); }

Ref<NSString> NSTemporaryDirectory() {
  Ref<NSString> path = userCacheDirectory()->stringByAppendingPathComponent("ZVFoundation/TemporaryItems");
  return ensurePrivateDirectory(path) ? path : nullptr;
}

bool ensurePrivateDirectory(const Ref<NSString>& path) {
  g_mkdir_with_parents(path->fileSystemRepresentation().c_str(), S_IRWXU);
  const auto folder = FileDescriptor::open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
  struct stat status{};
  if (!folder || fstat(folder.get(), &status) != 0 || status.st_uid != geteuid()) return false;
  return (status.st_mode & ACCESSPERMS) == S_IRWXU || fchmod(folder.get(), S_IRWXU) == 0;
}

}  // namespace zv

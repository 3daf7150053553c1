#include "ZVFoundation/Platform/Files/Private/DirectoryWalk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <vector>

#include "ZVFoundation/Platform/Objects/Private/ClosingCHandle.h"

namespace zv {
namespace {

bool isFile(int folder, const char* name, const struct stat& item) {
  if (!S_ISLNK(item.st_mode)) return !S_ISDIR(item.st_mode);
  struct stat destination{};
  return fstatat(folder, name, &destination, 0) == 0 && !S_ISDIR(destination.st_mode);
}

/// Visits the items of one folder, and adds its folders to `pending`. False once `visit` has had enough.
bool visitFolder(const std::string& path, const std::function<bool(const WalkedItem&)>& visit,
                 std::vector<std::string>& pending) {
  const ClosingCHandle<DIR, closedir> listing(opendir(path.c_str()));
  if (!listing) return true;

  const int folder = dirfd(listing.get());
  while (const dirent* entry = readdir(listing.get())) {
    const std::string_view name = entry->d_name;
    struct stat item{};
    if (name == "." || name == ".." || fstatat(folder, entry->d_name, &item, AT_SYMLINK_NOFOLLOW) != 0) {
      continue;
    }
    if (!visit({isFile(folder, entry->d_name, item), static_cast<NSUInteger>(item.st_size)})) return false;
    if (S_ISDIR(item.st_mode)) pending.push_back(path + '/' + entry->d_name);
  }
  return true;
}

}  // namespace

void walkDirectory(const Ref<NSString>& path, const std::function<bool(const WalkedItem&)>& visit) {
  if (!path) return;
  // One folder is open at a time, so a deep tree exhausts neither descriptors nor the stack.
  std::vector<std::string> pending{path->fileSystemRepresentation()};
  while (!pending.empty()) {
    const std::string folder = std::move(pending.back());
    pending.pop_back();
    if (!visitFolder(folder, visit, pending)) return;
  }
}

}  // namespace zv

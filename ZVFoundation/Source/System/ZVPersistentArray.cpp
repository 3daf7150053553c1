#include "ZVFoundation/Source/System/ZVPersistentArray.h"

#include <algorithm>
#include <filesystem>

#include "ZVFoundation/Platform/Files/NSFileManager.h"
#include "ZVFoundation/Platform/Files/UserFolders.h"
#include "ZVFoundation/Platform/Formats/NSPropertyListSerialization.h"

namespace zv {
namespace {

/// Where a path leads, without dots, links or a trailing slash; empty when that cannot be told.
std::filesystem::path destinationOf(const Ref<NSString>& path) {
  std::error_code error;
  std::filesystem::path destination = path ? path->fileSystemRepresentation() : "";
  // Links are resolved only up to the first missing folder, and "missing/../link" brings one back.
  for (int pass = 0; pass < 2 && !error && !destination.empty(); ++pass) {
    destination = std::filesystem::weakly_canonical(destination, error);
  }
  if (error) return {};
  return destination.has_filename() ? destination : destination.parent_path();
}

/// Where the item itself lies: as `destinationOf`, but a link at the end of the path is not followed.
std::filesystem::path locationOf(const Ref<NSString>& path) {
  std::error_code ignored;
  if (!std::filesystem::is_symlink(path->fileSystemRepresentation(), ignored)) return destinationOf(path);
  return destinationOf(path->stringByDeletingLastPathComponent()) /
         path->lastPathComponent()->fileSystemRepresentation();
}

bool isStrictlyInside(const std::filesystem::path& item, const std::filesystem::path& folder) {
  const auto [restOfFolder, restOfItem] =
      std::mismatch(folder.begin(), folder.end(), item.begin(), item.end());
  return !folder.empty() && restOfFolder == folder.end() && restOfItem != item.end();
}

bool makeEmptyDirectory(const Ref<NSString>& path) {
  const auto& files = NSFileManager::defaultManager();
  bool isDirectory = false;
  if (files.fileExistsAtPath(path, &isDirectory) && isDirectory && !files.removeItemAtPath(path)) {
    return false;
  }
  return files.createDirectoryAtPath(path, true);
}

}  // namespace

ZVPersistentArray::ZVPersistentArray(const Ref<NSString>& arrayName) {
  const auto wanted = basePath(arrayName);
  const auto temporary = destinationOf(NSTemporaryDirectory());
  if (!isStrictlyInside(destinationOf(wanted), temporary)) return;

  // A link in the folder's place is replaced: what it leads to is not this array's to empty.
  const auto location = locationOf(wanted);
  if (!isStrictlyInside(location, temporary)) return;
  const auto path = NSString::stringWithFileSystemBytes(location.native());
  if (makeEmptyDirectory(path)) _baseDirectoryPath = path;
}

ZVPersistentArray::~ZVPersistentArray() {
  if (_baseDirectoryPath) NSFileManager::defaultManager().removeItemAtPath(_baseDirectoryPath);
}

bool ZVPersistentArray::addDictionary(const Ref<NSDictionary>& dictionary) {
  if (!_baseDirectoryPath || !dictionary) return false;
  const auto path = pathOfItem(_numberOfItems);
  if (!writeToFile(dictionary, path, false)) {
    NSFileManager::defaultManager().removeItemAtPath(path);  // What was half written is no item.
    return false;
  }
  ++_numberOfItems;
  return true;
}

Ref<NSDictionary> ZVPersistentArray::dictionaryAtIndex(NSInteger index) const {
  return _baseDirectoryPath ? dictionaryWithContentsOfFile(pathOfItem(index)) : nullptr;
}

Ref<NSString> ZVPersistentArray::basePath(const Ref<NSString>& arrayName) const {
  const auto temporary = NSTemporaryDirectory();
  return temporary && arrayName ? temporary->stringByAppendingPathComponent(arrayName) : nullptr;
}

Ref<NSString> ZVPersistentArray::pathOfItem(NSInteger index) const {
  return _baseDirectoryPath->stringByAppendingPathComponent(std::to_string(index));
}

}  // namespace zv
